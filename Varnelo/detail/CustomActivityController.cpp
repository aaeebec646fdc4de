#include "Varnelo/detail/CustomActivityController.h"

#include "graphics/Image.h"

namespace varnelo {

std::shared_ptr<CustomActivityController>
CustomActivityController::make(std::string customActivityType, std::string activityName,
                               std::string activityImageName, Action customActionWhenTapped) {
    return std::make_shared<CustomActivityController>(
        Key{}, std::move(customActivityType), std::move(activityName), std::move(activityImageName),
        std::move(customActionWhenTapped));
}

CustomActivityController::CustomActivityController(Key, std::string customActivityType,
                                                   std::string activityName,
                                                   std::string activityImageName,
                                                   Action customActionWhenTapped)
    : customActivityType(std::move(customActivityType)), activityName(std::move(activityName)),
      activityImageName(std::move(activityImageName)),
      customActionWhenTapped(std::move(customActionWhenTapped)) {}

std::optional<std::string> CustomActivityController::activityType() const {
    return customActivityType;
}

std::optional<std::string> CustomActivityController::activityTitle() const {
    return activityName;
}

std::shared_ptr<const graphics::Image> CustomActivityController::activityImage() const {
    return graphics::Image::named(activityImageName);
}

ui::ActivityCategory CustomActivityController::activityCategory() const {
    return ui::ActivityCategory::share;
}

bool CustomActivityController::canPerform(const std::vector<ui::ActivityItem>&) const {
    return true;
}

void CustomActivityController::perform() {
    // Copies: the action may change this activity's fields or let the sheet go.
    const auto action = customActionWhenTapped;
    const auto name = activityName;
    if (action)
        action(name);
    activityDidFinish(true);
}

} // namespace varnelo
