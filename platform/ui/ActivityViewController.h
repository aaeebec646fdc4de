#pragma once

#include "ui/Activity.h"
#include "ui/Control.h"
#include "ui/PopoverPresentationController.h"
#include "ui/ViewController.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// The share sheet. It keeps the items it was given and lists the application activities that
// can perform them (sharing targets first, then actions), then its own "Save to Downloads";
// excluded types are left out. Picking an activity prepares and performs it; the sheet closes
// (dismisses itself, animated) only when that activity calls activityDidFinish, then tells
// completionWithItemsHandler. Cancel closes it at once with nothing done.
//
// Its view is a panel with one row per activity listed when the view loads (image and title),
// then a separate Cancel row; a tap on a row picks it, a tap outside the panel cancels. On the
// phone the panel sits at the bottom over a dimmed backdrop. On the pad idiom the sheet is
// presented as a popover: popoverPresentationController() gives the fields to point it (on the
// phone there is none), and the panel is drawn centred on the anchor, kept inside the window, with
// no arrow. Main queue only.
class ActivityViewController : public ViewController {
    struct Key {
        explicit Key() = default;
    };

public:
    using CompletionWithItemsHandler =
        std::function<void(std::optional<std::string> activityType, bool completed)>;

    static std::shared_ptr<ActivityViewController>
    make(std::vector<ActivityItem> activityItems,
         std::vector<std::shared_ptr<Activity>> applicationActivities);
    ActivityViewController(Key, std::vector<ActivityItem> activityItems,
                           std::vector<std::shared_ptr<Activity>> applicationActivities);

    [[nodiscard]] const std::vector<ActivityItem>& activityItems() const { return items_; }
    [[nodiscard]] const std::vector<std::shared_ptr<Activity>>& applicationActivities() const {
        return applicationActivities_;
    }
    std::vector<std::string> excludedActivityTypes;
    CompletionWithItemsHandler completionWithItemsHandler;

    // What the sheet lists, in order.
    [[nodiscard]] std::vector<std::shared_ptr<Activity>> listedActivities() const;
    // Null on the phone idiom.
    [[nodiscard]] PopoverPresentationController* popoverPresentationController() {
        return popover_ ? &*popover_ : nullptr;
    }

    // The user picks the listed activity of that type; false when none is listed.
    bool choose(const std::string& activityType);
    // The user cancels the sheet.
    void cancel();
    // The activity picked and still running, or null.
    [[nodiscard]] std::shared_ptr<Activity> runningActivity() const { return running_; }

    // The panel holding the rows, where the sheet shows; null before the view loads.
    [[nodiscard]] std::shared_ptr<View> panel() const { return panel_.lock(); }

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    [[nodiscard]] bool isOffered(const Activity& activity) const;
    [[nodiscard]] Control::Handler cancelHandler();
    [[nodiscard]] graphics::Rect panelFrame(const View& root, graphics::Size size) const;
    // The popover's anchor in the root view's coordinates; none on the phone.
    [[nodiscard]] std::optional<graphics::Point> anchorPoint(const View& root) const;
    void close(std::optional<std::string> activityType, bool completed);

    std::vector<ActivityItem> items_;
    std::vector<std::shared_ptr<Activity>> applicationActivities_;
    std::shared_ptr<Activity> saveToDownloads_;
    std::optional<PopoverPresentationController> popover_;
    std::weak_ptr<View> backdrop_;
    std::weak_ptr<View> panel_;
    std::shared_ptr<Activity> running_;
};

} // namespace ui
