#pragma once

#include "ui/Activity.h"

namespace ui {

// The share sheet's own activity, listed after the application's: it writes the first item
// that holds bytes into the user's downloads folder (see foundation::DownloadsFolder) on a
// global queue and reports activityDidFinish on the main queue, false when the write failed
// (with one console line giving the system's reason). Items without bytes (texts, addresses,
// images) are not performable: there is no file to keep.
class SaveToDownloadsActivity : public Activity {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* type = "com.varnelo.activity.saveToDownloads";

    static std::shared_ptr<SaveToDownloadsActivity> make();
    explicit SaveToDownloadsActivity(Key) {}

    [[nodiscard]] std::optional<std::string> activityType() const override { return type; }
    [[nodiscard]] std::optional<std::string> activityTitle() const override {
        return "Save to Downloads";
    }
    [[nodiscard]] ActivityCategory activityCategory() const override {
        return ActivityCategory::action;
    }
    [[nodiscard]] bool canPerform(const std::vector<ActivityItem>& items) const override;
    void prepare(const std::vector<ActivityItem>& items) override;
    void perform() override;

private:
    std::vector<uint8_t> bytes_;
};

} // namespace ui
