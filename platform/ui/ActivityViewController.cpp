/*
 * Builds and runs the share sheet: it filters the activities to list, turns them into tappable
 * rows inside rounded groups, runs the one picked and places the panel on each layout pass.
 * listedActivities is computed afresh on every call, so loadView and choose see the same list only
 * while exclusions and items stay put. choose stores the activity in running_ and gives it an
 * onFinish_ callback that calls close; cancel clears that callback first. close drops running_ and
 * reports through completionWithItemsHandler, after the dismissal when the sheet is presented.
 */
#include "ui/ActivityViewController.h"

#include "ui/Button.h"
#include "ui/Device.h"
#include "ui/ImageView.h"
#include "ui/SaveToDownloadsActivity.h"
#include "ui/Screen.h"
#include "ui/WeakSelf.h"

#include <algorithm>

namespace ui {
namespace {

// A row is big enough to tap with a thumb (at least 44 pt).
constexpr double rowHeight = 56;
// Vertical space between the activity group and the Cancel group.
constexpr double groupGap = 8;
// Distance kept from the window edges and from the safe area's top and bottom.
constexpr double margin = 8;
constexpr double cornerRadius = 14;
constexpr double popoverWidth = 320;
constexpr double sheetMaximumWidth = 500;
// Marks the hairline separators so layOutGroup can tell them apart from rows.
constexpr int separatorTag = 1;
constexpr double iconSize = 30;
// Leading offset of a row's icon; vertically the icon is centred, (56 - 30) / 2 = 13 from the
// row's top.
constexpr double iconInset = 16;

// A rounded dark group of rows stacked from the top, separated by hairlines.
std::shared_ptr<View> makeGroup(const std::vector<std::shared_ptr<Button>>& rows, double y) {
    // The width starts at zero until layOutGroup sets it; the height is one row per button, e.g. 3
    // rows give 168.
    auto group =
        View::make(graphics::Rect::make(0, y, 0, rowHeight * static_cast<double>(rows.size())));
    group->setBackgroundColor(graphics::Color::secondarySystemBackground());
    group->layer()->setCornerRadius(cornerRadius);
    group->setClipsToBounds(true);
    for (size_t index = 0; index < rows.size(); ++index) {
        // A separator goes before every row but the first, so n rows give n - 1 separators
        // interleaved with them, the order layOutGroup relies on.
        if (index > 0) {
            auto separator = View::make();
            separator->setBackgroundColor(graphics::Color::separator());
            separator->tag = separatorTag;
            group->addSubview(separator);
        }
        group->addSubview(rows[index]);
    }
    return group;
}

// Stretches the rows, the separators above them and their group to the width.
void layOutGroup(View& group, double width) {
    // Walks the subviews in order: a separator takes a 0.5-high strip at the current y without
    // moving y, so it lies over the top edge of the next row; each row moves y down by 56.
    auto frame = group.frame();
    frame.size.width = width;
    group.setFrame(frame);
    double y = 0;
    for (const auto& subview : group.subviews()) {
        if (subview->tag == separatorTag) {
            subview->setFrame(graphics::Rect::make(0, y, width, 0.5));
        } else {
            subview->setFrame(graphics::Rect::make(0, y, width, rowHeight));
            y += rowHeight;
        }
    }
}

// The title centred, the activity's picture (if any) at the leading edge.
std::shared_ptr<Button> makeRow(const std::string& title,
                                std::shared_ptr<const graphics::Image> image) {
    auto row = Button::make(Button::Type::custom);
    row->setTitle(title);
    row->setTitleColor(graphics::Color::label());
    // The title doubles as the accessibility identifier, which is how rows are found by name.
    row->accessibilityIdentifier = title;
    if (image) {
        auto icon = ImageView::make(
            graphics::Rect::make(iconInset, (rowHeight - iconSize) / 2, iconSize, iconSize));
        icon->contentMode = ContentMode::scaleAspectFit;
        icon->setImage(std::move(image));
        row->addSubview(icon);
    }
    return row;
}

} // namespace

std::shared_ptr<ActivityViewController>
ActivityViewController::make(std::vector<ActivityItem> activityItems,
                             std::vector<std::shared_ptr<Activity>> applicationActivities) {
    return std::make_shared<ActivityViewController>(Key{}, std::move(activityItems),
                                                    std::move(applicationActivities));
}

ActivityViewController::ActivityViewController(
    Key, std::vector<ActivityItem> activityItems,
    std::vector<std::shared_ptr<Activity>> applicationActivities)
    : items_(std::move(activityItems)), applicationActivities_(std::move(applicationActivities)),
      saveToDownloads_(SaveToDownloadsActivity::make()) {
    // The idiom is read once here; only the pad gets a popover controller, and its presence is
    // what decides the backdrop colour, the panel width and whether an anchor is used.
    if (Device::current().userInterfaceIdiom() == UserInterfaceIdiom::pad) {
        modalPresentationStyle = ModalPresentationStyle::popover;
        // A popover appears where it points rather than rising from the bottom edge.
        modalTransitionStyle = ModalTransitionStyle::crossDissolve;
        popover_.emplace();
    }
}

// Share activities come before action ones, each keeping its order in applicationActivities_; an
// activity in neither category is never listed. Save to Downloads goes last, when offered.
std::vector<std::shared_ptr<Activity>> ActivityViewController::listedActivities() const {
    std::vector<std::shared_ptr<Activity>> listed;
    for (const auto category : {ActivityCategory::share, ActivityCategory::action}) {
        for (const auto& activity : applicationActivities_) {
            if (activity->activityCategory() == category && isOffered(*activity))
                listed.push_back(activity);
        }
    }
    if (isOffered(*saveToDownloads_))
        listed.push_back(saveToDownloads_);
    return listed;
}

// An activity with no type can't be excluded, but it must still accept the items through
// canPerform.
bool ActivityViewController::isOffered(const Activity& activity) const {
    const auto type = activity.activityType();
    const bool excluded =
        type && std::find(excludedActivityTypes.begin(), excludedActivityTypes.end(), *type) !=
                    excludedActivityTypes.end();
    return !excluded && activity.canPerform(items_);
}

bool ActivityViewController::choose(const std::string& activityType) {
    // The lookup uses a fresh list, so an activity excluded or no longer able to perform the items
    // is refused even if its row is still on screen.
    const auto listed = listedActivities();
    const auto found = std::find_if(listed.begin(), listed.end(), [&](const auto& activity) {
        return activity->activityType() == activityType;
    });
    if (found == listed.end())
        return false;
    running_ = *found;
    // The callback holds the controller weakly, so a finish after the controller is gone does
    // nothing; it captures the type so close reports which activity ran.
    running_->onFinish_ = [weak = weakSelf(this), activityType](bool completed) {
        if (auto self = weak.lock())
            self->close(activityType, completed);
    };
    // prepare gets the items before perform is called.
    running_->prepare(items_);
    // Kept alive through perform: it may finish at once and be let go.
    auto activity = running_;
    activity->perform();
    return true;
}

void ActivityViewController::cancel() {
    // Detaching the callback first means an activity still running cannot later close the sheet or
    // report a second time.
    if (running_)
        running_->onFinish_ = {};
    close(std::nullopt, false);
}

void ActivityViewController::close(std::optional<std::string> activityType, bool completed) {
    // Holds the controller until this call ends, in case its last other owner is released during
    // it.
    auto keepAlive = shared_from_this();
    running_.reset();
    // The handler is copied now, so the one set at closing time is the one that runs, even after
    // the dismissal.
    auto report = [handler = completionWithItemsHandler, activityType = std::move(activityType),
                   completed] {
        if (handler)
            handler(activityType, completed);
    };
    // When presented, the report waits for the animated dismissal to end; otherwise it runs at
    // once.
    if (presentingViewController())
        dismiss(true, std::move(report));
    else
        report();
}

void ActivityViewController::loadView() {
    auto root = View::make(Screen::main().bounds());
    root->accessibilityIdentifier = "ShareSheet";

    // Touches outside the panel land here and cancel, as a person expects of a sheet.
    auto backdrop = Button::make(Button::Type::custom, root->bounds());
    backdrop->accessibilityIdentifier = "ShareSheetBackdrop";
    // On the pad the backdrop is clear yet still catches taps outside the panel; on the phone it
    // dims with 40% black.
    backdrop->setBackgroundColor(popover_ ? graphics::Color::clear()
                                          : graphics::Color::black().withAlphaComponent(0.4));
    backdrop->addAction(cancelHandler(), ControlEvent::touchUpInside);
    root->addSubview(backdrop);
    backdrop_ = backdrop;

    std::vector<std::shared_ptr<Button>> rows;
    // Rows come from the list at load time; a missing title falls back to the type, then to an
    // empty title.
    for (const auto& activity : listedActivities()) {
        const auto type = activity->activityType();
        auto row = makeRow(activity->activityTitle().value_or(type.value_or("")),
                           activity->activityImage());
        row->addAction(
            [weak = weakSelf(this), type](Control&) {
                // A row whose activity has no type does nothing when tapped.
                if (auto self = weak.lock(); self && type)
                    self->choose(*type);
            },
            ControlEvent::touchUpInside);
        rows.push_back(row);
    }
    auto cancelRow = makeRow("Cancel", nullptr);
    cancelRow->titleLabel()->setFont(Font::boldSystemFont(17));
    cancelRow->addAction(cancelHandler(), ControlEvent::touchUpInside);

    auto panel = View::make();
    panel->accessibilityIdentifier = "ShareSheetPanel";
    auto activities = makeGroup(rows, 0);
    // With no activity rows the empty group has zero height and Cancel starts at the top; with 2
    // rows, 112 + 8 = 120 is Cancel's top and the panel is 176 high.
    const double cancelTop = rows.empty() ? 0 : activities->frame().height() + groupGap;
    panel->addSubview(activities);
    panel->addSubview(makeGroup({cancelRow}, cancelTop));
    // Width and position stay zero until viewDidLayoutSubviews sets them.
    panel->setFrame(graphics::Rect::make(0, 0, 0, cancelTop + rowHeight));
    root->addSubview(panel);
    panel_ = panel;
    setView(root);
}

Control::Handler ActivityViewController::cancelHandler() {
    return [weak = weakSelf(this)](Control&) {
        if (auto self = weak.lock())
            self->cancel();
    };
}

void ActivityViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The anchor may have been set or moved since the last layout.
    view()->setNeedsLayout();
}

void ActivityViewController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    auto root = viewIfLoaded();
    auto panel = panel_.lock();
    // Nothing to place until loadView has made the panel.
    if (!root || !panel)
        return;
    if (auto backdrop = backdrop_.lock())
        backdrop->setFrame(root->bounds());
    const double available = root->bounds().width() - 2 * margin;
    // A popover is 320 wide, a sheet up to 500, never more than the root width less 16; e.g. a
    // 375-wide root gives min(500, 359) = 359. Only the height is kept from the earlier frame.
    const double width = std::min(popover_ ? popoverWidth : sheetMaximumWidth, available);
    panel->setFrame(panelFrame(*root, {width, panel->frame().height()}));
    // Each panel subview is one of the two groups built in loadView, so both take the new width.
    for (const auto& group : panel->subviews())
        layOutGroup(*group, width);
}

graphics::Rect ActivityViewController::panelFrame(const View& root, graphics::Size size) const {
    const auto area = root.bounds().inset(root.safeAreaInsets());
    // By default the panel is centred horizontally with its bottom 8 above the safe area's bottom;
    // with an anchor it is centred on the anchor instead.
    double x = root.bounds().midX() - size.width / 2;
    double y = area.maxY() - margin - size.height;
    if (auto anchor = anchorPoint(root)) {
        x = anchor->x - size.width / 2;
        y = anchor->y - size.height / 2;
    }
    // Kept inside the window (and its safe area) whatever the anchor.
    x = std::clamp(x, margin, std::max(margin, root.bounds().maxX() - margin - size.width));
    // Same for y: a panel too tall for the safe area pins to its top plus the margin.
    y = std::clamp(y, area.minY() + margin,
                   std::max(area.minY() + margin, area.maxY() - margin - size.height));
    return graphics::Rect::make(x, y, size.width, size.height);
}

std::optional<graphics::Point> ActivityViewController::anchorPoint(const View& root) const {
    if (!popover_)
        return std::nullopt;
    auto source = popover_->sourceView.lock();
    // A popover whose source view is gone or was never set is anchored at the root's centre.
    if (!source)
        return root.bounds().center();
    // sourceRect is converted out of the source view and into the root through the space a null
    // view stands for, and its centre becomes the anchor.
    const auto inWindow = source->convert(popover_->sourceRect, nullptr);
    return root.convertFrom(inWindow, nullptr).center();
}

} // namespace ui
