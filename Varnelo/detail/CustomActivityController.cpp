/*
 * Implements the custom share-sheet activity. make builds it through the private Key, so callers
 * cannot use the constructor directly. The setters replace the three strings on the main queue,
 * and the ui::Activity overrides read those strings again on each call. perform copies the handler
 * and the name before calling the handler, then reports success so the sheet can close.
 */
#include "Varnelo/detail/CustomActivityController.h"

#include "dispatch/Queue.h"
#include "graphics/Image.h"

#include <cassert>

namespace varnelo {

std::shared_ptr<CustomActivityController>
CustomActivityController::make(std::string customActivityType, std::string activityName,
                               std::string activityImageName, Action customActionWhenTapped) {
    // make_shared needs a public constructor, and only the class can create the Key tag it takes,
    // so make is the one way in.
    return std::make_shared<CustomActivityController>(
        Key{}, std::move(customActivityType), std::move(activityName), std::move(activityImageName),
        std::move(customActionWhenTapped));
}

CustomActivityController::CustomActivityController(Key, std::string customActivityType,
                                                   std::string activityName,
                                                   std::string activityImageName,
                                                   Action customActionWhenTapped)
    : customActionWhenTapped(std::move(customActionWhenTapped)),
      customActivityType_(std::move(customActivityType)), activityName_(std::move(activityName)),
      activityImageName_(std::move(activityImageName)) {}

void CustomActivityController::setCustomActivityType(std::string customActivityType) {
    // Each setter checks for the main thread only where assert is compiled in; the getters and
    // overrides do not check.
    assert(dispatch::isMainThread());
    customActivityType_ = std::move(customActivityType);
}

void CustomActivityController::setActivityName(std::string activityName) {
    assert(dispatch::isMainThread());
    activityName_ = std::move(activityName);
}

void CustomActivityController::setActivityImageName(std::string activityImageName) {
    assert(dispatch::isMainThread());
    activityImageName_ = std::move(activityImageName);
}

// The optional always holds a value here, an empty string included, so the activity always reports
// a type.
std::optional<std::string> CustomActivityController::activityType() const {
    return customActivityType_;
}

std::optional<std::string> CustomActivityController::activityTitle() const {
    return activityName_;
}

std::shared_ptr<const graphics::Image> CustomActivityController::activityImage() const {
    return graphics::Image::named(activityImageName_);
}

ui::ActivityCategory CustomActivityController::activityCategory() const {
    return ui::ActivityCategory::share;
}

// Any list of items is accepted, an empty one too, so the activity never rules itself out by what
// is shared.
bool CustomActivityController::canPerform(const std::vector<ui::ActivityItem>&) const {
    return true;
}

void CustomActivityController::perform() {
    // Copies: the action may change this activity's fields or let the sheet go.
    const auto action = customActionWhenTapped;
    const auto name = activityName_;
    if (action)
        action(name);
    // Runs after the action and is sent as a success even when no action is set.
    activityDidFinish(true);
}

} // namespace varnelo
