#pragma once

#include "ui/Activity.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnelo {

// A share-sheet entry of the app's own: listed among the sharing targets under activityName
// with the app image activityImageName, it can perform any items (and keeps none) and, when
// picked, hands activityName to customActionWhenTapped and reports itself finished, so the
// sheet closes.
// Everything is given when it is made; the fields may be changed later and are read afresh
// each time the sheet asks. Main queue only.
class CustomActivityController : public ui::Activity {
    struct Key {
        explicit Key() = default;
    };

public:
    using Action = std::function<void(const std::string& activityName)>;

    static std::shared_ptr<CustomActivityController> make(std::string customActivityType,
                                                          std::string activityName,
                                                          std::string activityImageName,
                                                          Action customActionWhenTapped);
    CustomActivityController(Key, std::string customActivityType, std::string activityName,
                             std::string activityImageName, Action customActionWhenTapped);

    [[nodiscard]] const std::string& customActivityType() const { return customActivityType_; }
    void setCustomActivityType(std::string customActivityType);
    [[nodiscard]] const std::string& activityName() const { return activityName_; }
    void setActivityName(std::string activityName);
    // A name in the app's images (graphics::Image::named).
    [[nodiscard]] const std::string& activityImageName() const { return activityImageName_; }
    void setActivityImageName(std::string activityImageName);
    Action customActionWhenTapped;

    [[nodiscard]] std::optional<std::string> activityType() const override;
    [[nodiscard]] std::optional<std::string> activityTitle() const override;
    // Looked up on each call; null when the app has no image of that name.
    [[nodiscard]] std::shared_ptr<const graphics::Image> activityImage() const override;
    [[nodiscard]] ui::ActivityCategory activityCategory() const override;
    [[nodiscard]] bool canPerform(const std::vector<ui::ActivityItem>& items) const override;
    void perform() override;

private:
    std::string customActivityType_;
    std::string activityName_;
    std::string activityImageName_;
};

} // namespace varnelo
