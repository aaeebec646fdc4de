#include "ui/ActivityViewController.h"

#include "ui/Device.h"
#include "ui/WeakSelf.h"

#include <algorithm>

namespace ui {

std::shared_ptr<ActivityViewController>
ActivityViewController::make(std::vector<ActivityItem> activityItems,
                             std::vector<std::shared_ptr<Activity>> applicationActivities) {
    return std::make_shared<ActivityViewController>(Key{}, std::move(activityItems),
                                                    std::move(applicationActivities));
}

ActivityViewController::ActivityViewController(
    Key, std::vector<ActivityItem> activityItems,
    std::vector<std::shared_ptr<Activity>> applicationActivities)
    : items_(std::move(activityItems)), applicationActivities_(std::move(applicationActivities)) {
    if (Device::current().userInterfaceIdiom() == UserInterfaceIdiom::pad) {
        modalPresentationStyle = ModalPresentationStyle::popover;
        popover_.emplace();
    }
}

std::vector<std::shared_ptr<Activity>> ActivityViewController::listedActivities() const {
    std::vector<std::shared_ptr<Activity>> listed;
    for (const auto category : {ActivityCategory::share, ActivityCategory::action}) {
        for (const auto& activity : applicationActivities_) {
            const auto type = activity->activityType();
            const bool excluded =
                type && std::find(excludedActivityTypes.begin(), excludedActivityTypes.end(),
                                  *type) != excludedActivityTypes.end();
            if (activity->activityCategory() == category && !excluded &&
                activity->canPerform(items_))
                listed.push_back(activity);
        }
    }
    return listed;
}

bool ActivityViewController::choose(const std::string& activityType) {
    const auto listed = listedActivities();
    const auto found = std::find_if(listed.begin(), listed.end(), [&](const auto& activity) {
        return activity->activityType() == activityType;
    });
    if (found == listed.end())
        return false;
    running_ = *found;
    running_->onFinish_ = [weak = weakSelf(this), activityType](bool completed) {
        if (auto self = weak.lock())
            self->close(activityType, completed);
    };
    running_->prepare(items_);
    // Kept alive through perform: it may finish at once and be let go.
    auto activity = running_;
    activity->perform();
    return true;
}

void ActivityViewController::cancel() {
    if (running_)
        running_->onFinish_ = {};
    close(std::nullopt, false);
}

void ActivityViewController::close(std::optional<std::string> activityType, bool completed) {
    auto keepAlive = shared_from_this();
    running_.reset();
    auto report = [handler = completionWithItemsHandler, activityType = std::move(activityType),
                   completed] {
        if (handler)
            handler(activityType, completed);
    };
    if (presentingViewController())
        dismiss(true, std::move(report));
    else
        report();
}

} // namespace ui
