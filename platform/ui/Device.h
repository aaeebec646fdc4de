#pragma once

#include <string>

namespace ui {

enum class UserInterfaceIdiom { phone, pad };

// The device the app runs on. The idiom comes from VARNELO_DEVICE ("pad" picks the pad, anything
// else the phone) when first asked; tests may set both values. Main queue only.
class Device {
public:
    static Device& current();

    [[nodiscard]] UserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
    void setUserInterfaceIdiom(UserInterfaceIdiom idiom) { idiom_ = idiom; }
    // "17.0".
    [[nodiscard]] const std::string& systemVersion() const { return systemVersion_; }
    void setSystemVersion(std::string version) { systemVersion_ = std::move(version); }
    // Compares numerically, component by component ("14.10" is later than "14.5").
    [[nodiscard]] bool isSystemVersionAtLeast(const std::string& version) const;
    [[nodiscard]] std::string systemName() const { return "Varnelo OS"; }

    // Reads VARNELO_DEVICE again and puts the system version back to its default.
    void reset();

private:
    Device() { reset(); }

    UserInterfaceIdiom idiom_ = UserInterfaceIdiom::phone;
    std::string systemVersion_;
};

} // namespace ui
