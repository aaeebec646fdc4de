/*
 * Tests the share sheet: which activities it lists and in what order, the rows it draws, and how
 * taps, cancels and finished activities close it. On a pad it appears as a popover. `Recording`
 * activities log each call the sheet makes and finish only when the test calls
 * `activityDidFinish`. `present` shows a sheet with one three-byte item and logs its completion as
 * "closed <type> done" or "not done". The device idiom is reset after each case so pad settings do
 * not leak into later ones.
 */
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "support/UiSupport.h"
#include "ui/ActivityViewController.h"
#include "ui/Button.h"
#include "ui/Device.h"
#include "ui/InputDriver.h"
#include "ui/SaveToDownloadsActivity.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;
using graphics::Rect;

const std::string saveToDownloads = ui::SaveToDownloadsActivity::type;

// An activity with no type shows up as "?".
std::vector<std::string> typesOf(const std::vector<std::shared_ptr<ui::Activity>>& activities) {
    std::vector<std::string> types;
    for (const auto& activity : activities)
        types.push_back(activity->activityType().value_or("?"));
    return types;
}

// The rows of the sheet's panel, top to bottom.
std::vector<std::shared_ptr<ui::Button>> rowsOf(const ui::View& panel) {
    // Looks two levels down, at the groups in the panel and then the buttons inside each group;
    // other views are skipped.
    std::vector<std::shared_ptr<ui::Button>> rows;
    for (const auto& group : panel.subviews()) {
        for (const auto& view : group->subviews()) {
            if (auto row = std::dynamic_pointer_cast<ui::Button>(view))
                rows.push_back(row);
        }
    }
    return rows;
}

// An activity that logs what the sheet asks of it and finishes only when told.
class Recording : public ui::Activity {
public:
    // `performs` decides `canPerform`, so an activity built with false is left off the list.
    Recording(std::string type, ui::ActivityCategory category, bool performs, Log& log)
        : type_(std::move(type)), category_(category), performs_(performs), log_(log) {}

    std::optional<std::string> activityType() const override { return type_; }
    std::optional<std::string> activityTitle() const override { return "Title " + type_; }
    ui::ActivityCategory activityCategory() const override { return category_; }
    bool canPerform(const std::vector<ui::ActivityItem>&) const override { return performs_; }
    // Logs the item count, which lets the tests check that the sheet passes its items on before it
    // performs.
    void prepare(const std::vector<ui::ActivityItem>& items) override {
        log_.push_back(type_ + " prepare " + std::to_string(items.size()));
    }
    // Logs only; the sheet stays open until the test reports that this activity has finished.
    void perform() override { log_.push_back(type_ + " perform"); }

private:
    std::string type_;
    ui::ActivityCategory category_;
    bool performs_;
    // A reference into the fixture's log, which is declared before the activities and so outlives
    // them.
    Log& log_;
};

class ShareSheetTest : public ::testing::Test {
protected:
    // Declared first so that the `Recording` activities below can hold a reference to it.
    Log log;
    std::shared_ptr<ui::Window> window = ui::Window::make();
    std::shared_ptr<ui::ViewController> screen = ui::ViewController::make();
    std::shared_ptr<Recording> copy =
        std::make_shared<Recording>("copy", ui::ActivityCategory::action, true, log);
    std::shared_ptr<Recording> post =
        std::make_shared<Recording>("post", ui::ActivityCategory::share, true, log);
    // Cannot perform, so it is never listed.
    std::shared_ptr<Recording> print =
        std::make_shared<Recording>("print", ui::ActivityCategory::action, false, log);

    void SetUp() override { testsupport::showInWindow(*window, screen); }
    void TearDown() override { ui::Device::current().reset(); }

    std::shared_ptr<ui::ActivityViewController>
    present(std::vector<std::shared_ptr<ui::Activity>> activities = {}) {
        // An empty list means the fixture's three activities, so an empty list cannot be presented
        // through this helper.
        if (activities.empty())
            activities = {copy, post, print};
        const std::vector<uint8_t> gif{'G', 'I', 'F'};
        auto sheet = ui::ActivityViewController::make({gif}, std::move(activities));
        // Records how the sheet closed, with "none" when no activity type is reported.
        sheet->completionWithItemsHandler = [this](std::optional<std::string> type, bool done) {
            log.push_back("closed " + type.value_or("none") + (done ? " done" : " not done"));
        };
        screen->present(sheet, true);
        // Lets the presentation transition finish so the panel is laid out before the test looks
        // at it.
        dispatch::advance(ui::ViewController::transitionDuration);
        return sheet;
    }
};

TEST_F(ShareSheetTest, ListsWhatCanPerformTheItemsSharingTargetsFirstThenSaveToDownloads) {
    auto sheet = present();
    // The share-category activity comes before the action one, Save to Downloads comes last, and
    // `print` is missing because it cannot perform.
    EXPECT_EQ(typesOf(sheet->listedActivities()),
              (std::vector<std::string>{"post", "copy", saveToDownloads}));
    ASSERT_EQ(sheet->activityItems().size(), 1U);
    EXPECT_EQ(std::get<std::vector<uint8_t>>(sheet->activityItems()[0]).size(), 3U);
    // Excluding a type removes it from the list, and the built-in Save to Downloads can be
    // excluded the same way.
    sheet->excludedActivityTypes = {"post"};
    EXPECT_EQ(typesOf(sheet->listedActivities()),
              (std::vector<std::string>{"copy", saveToDownloads}));
    sheet->excludedActivityTypes = {saveToDownloads};
    EXPECT_EQ(typesOf(sheet->listedActivities()), (std::vector<std::string>{"post", "copy"}));
    EXPECT_FALSE(sheet->choose("print")) << "not listed";
}

TEST_F(ShareSheetTest, SaveToDownloadsIsListedOnlyForItemsWithBytes) {
    struct Case {
        const char* name;
        std::vector<ui::ActivityItem> items;
        std::vector<std::string> listed;
    };
    const std::vector<uint8_t> bytes{1, 2, 3};
    // Save to Downloads appears when any item is raw bytes, even after other items; text,
    // addresses, images or no items list nothing. No application activities are passed in.
    const Case cases[] = {
        {"bytes only", {bytes}, {saveToDownloads}},
        {"bytes after a text", {std::string("look"), bytes}, {saveToDownloads}},
        {"a text", {std::string("look")}, {}},
        {"an address", {*foundation::Url::parse("https://example.com/a.gif")}, {}},
        {"an image", {graphics::Image::make(1, 1, {0, 0, 0, 255})}, {}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(typesOf(ui::ActivityViewController::make(c.items, {})->listedActivities()),
                  c.listed);
    }
}

TEST_F(ShareSheetTest, ShowsARowPerListedActivityThenCancel) {
    auto sheet = present();
    const auto rows = rowsOf(*sheet->panel());
    std::vector<std::string> titles;
    for (const auto& row : rows) {
        titles.push_back(row->currentTitle().value_or(""));
        // Every row must be at least 44 tall and wider than 200.
        EXPECT_GE(row->frame().height(), 44) << titles.back();
        EXPECT_GT(row->frame().width(), 200) << titles.back();
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Title post", "Title copy", "Save to Downloads",
                                                "Cancel"}));
    ASSERT_EQ(rows.size(), 4U);
    // Rows 0 to 2 share one group and Cancel sits in a group of its own.
    EXPECT_NE(rows[2]->superview(), rows[3]->superview()) << "Cancel sits apart";

    const auto panel = sheet->panel()->convert(sheet->panel()->bounds(), nullptr);
    // The window bounds shrunk by its safe-area insets; the panel must end inside them but within
    // 40 of their bottom edge.
    const auto area = window->bounds().inset(window->windowSafeAreaInsets());
    EXPECT_LE(panel.maxY(), area.maxY()) << "above the bottom safe area";
    EXPECT_GT(panel.maxY(), area.maxY() - 40) << "at the bottom of the window";
    EXPECT_GE(panel.minX(), 0);
    EXPECT_LE(panel.maxX(), window->bounds().maxX());
}

TEST_F(ShareSheetTest, WithoutApplicationActivitiesItOffersSaveToDownloadsAndCancel) {
    auto sheet = ui::ActivityViewController::make({std::vector<uint8_t>{1}}, {});
    // Presented without animation, so draining the main loop is enough for the panel to be laid
    // out.
    screen->present(sheet, false);
    dispatch::mainloop::drain();
    std::vector<std::string> titles;
    for (const auto& row : rowsOf(*sheet->panel()))
        titles.push_back(row->currentTitle().value_or(""));
    EXPECT_EQ(titles, (std::vector<std::string>{"Save to Downloads", "Cancel"}));
}

TEST_F(ShareSheetTest, TappingARowPerformsItsActivity) {
    auto sheet = present();
    ui::InputDriver driver(window);
    SCOPED_TRACE(driver.dump());
    // Rows carry their titles as identifiers, so "Title copy" is the row for `copy`.
    ASSERT_TRUE(driver.tap(*sheet->panel()->viewWithIdentifier("Title copy")));
    EXPECT_EQ(log, (Log{"copy prepare 1", "copy perform"}));
    // After being performed the activity stays running until it reports that it has finished.
    EXPECT_EQ(sheet->runningActivity(), copy);
    copy->activityDidFinish(true);
    dispatch::advance(ui::ViewController::transitionDuration);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(log.back(), "closed copy done");
}

TEST_F(ShareSheetTest, TappingCancelOrOutsideThePanelCancels) {
    struct Case {
        const char* name;
        std::function<const ui::View&(ui::ActivityViewController&)> target;
    };
    // Both the Cancel row and the backdrop outside the panel close the sheet with no activity and
    // nothing done.
    const Case cases[] = {
        {"Cancel",
         [](auto& sheet) -> const ui::View& {
             return *sheet.panel()->viewWithIdentifier("Cancel");
         }},
        {"backdrop",
         [](auto& sheet) -> const ui::View& {
             return *sheet.view()->viewWithIdentifier("ShareSheetBackdrop");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row clears the log and presents a new sheet, so exactly one close entry is
        // expected.
        log.clear();
        auto sheet = present();
        ui::InputDriver driver(window);
        ASSERT_TRUE(driver.tap(c.target(*sheet))) << driver.dump();
        dispatch::advance(ui::ViewController::transitionDuration);
        EXPECT_FALSE(screen->presentedViewController());
        EXPECT_EQ(log, (Log{"closed none not done"}));
    }
}

TEST_F(ShareSheetTest, ClosesOnlyWhenThePerformedActivityFinishes) {
    auto sheet = present();
    ASSERT_TRUE(sheet->choose("post"));
    // A second of waiting is not enough to close the sheet, because the chosen activity has not
    // finished.
    dispatch::advance(1);
    EXPECT_EQ(screen->presentedViewController(), sheet) << "still open while the activity works";
    EXPECT_EQ(log, (Log{"post prepare 1", "post perform"}));

    // `copy` was never performed, so its finishing must be ignored.
    copy->activityDidFinish(true);
    dispatch::advance(1);
    EXPECT_EQ(screen->presentedViewController(), sheet) << "another activity cannot close it";

    post->activityDidFinish(true);
    dispatch::advance(ui::ViewController::transitionDuration);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(log.back(), "closed post done");
}

TEST_F(ShareSheetTest, CancelClosesWithNothingDone) {
    auto sheet = present();
    sheet->cancel();
    dispatch::advance(ui::ViewController::transitionDuration);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(log, (Log{"closed none not done"}));
}

TEST_F(ShareSheetTest, ThePadPresentsItAsAPopover) {
    // On the default idiom there is no popover controller.
    EXPECT_EQ(ui::ActivityViewController::make({}, {})->popoverPresentationController(), nullptr);
    ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::pad);
    auto sheet = ui::ActivityViewController::make({}, {});
    EXPECT_EQ(sheet->modalPresentationStyle, ui::ModalPresentationStyle::popover);
    auto* popover = sheet->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    popover->sourceView = screen->view();
    // Only pointer identity is checked later; `sourceView` is held weakly, which is why it is read
    // back through `lock()`.
    popover->sourceRect = graphics::Rect::make(195, 422, 0, 0);
    popover->permittedArrowDirections = ui::PopoverArrowDirection::none;
    EXPECT_EQ(sheet->popoverPresentationController()->sourceView.lock(), screen->view());
}

TEST_F(ShareSheetTest, ThePadDrawsThePanelCentredOnItsAnchorInsideTheWindow) {
    ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::pad);
    // The button spans x 155 to 235 and y 300 to 340, so its centre in the screen view is (195,
    // 320).
    auto button = ui::View::make(Rect::make(155, 300, 80, 40));
    screen->view()->addSubview(button);
    struct Case {
        const char* name;
        Rect sourceRect;
        bool centred;
    };
    // The first two rows both put the anchor at the button's centre: the point (40, 20), or the
    // centre of the whole 80 by 40 rectangle. The last two would push the panel off screen, so
    // only the bounds checks apply to them.
    const Case cases[] = {
        {"middle of the source", Rect::make(40, 20, 0, 0), true},
        {"a rectangle of it", Rect::make(0, 0, 80, 40), true},
        {"near the top left corner", Rect::make(-100, -300, 0, 0), false},
        {"past the bottom right", Rect::make(2000, 2000, 10, 10), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        auto sheet = ui::ActivityViewController::make({std::vector<uint8_t>{1}}, {copy});
        auto* popover = sheet->popoverPresentationController();
        popover->sourceView = button;
        popover->sourceRect = c.sourceRect;
        popover->permittedArrowDirections = ui::PopoverArrowDirection::none;
        screen->present(sheet, true);
        dispatch::advance(ui::ViewController::transitionDuration);

        const auto panel = sheet->panel()->convert(sheet->panel()->bounds(), nullptr);
        const auto anchor = button->convert(c.sourceRect, nullptr).center();
        if (c.centred) {
            EXPECT_DOUBLE_EQ(panel.midX(), anchor.x);
            EXPECT_DOUBLE_EQ(panel.midY(), anchor.y);
        }
        EXPECT_GE(panel.minX(), 0);
        EXPECT_GE(panel.minY(), 0);
        EXPECT_LE(panel.maxX(), window->bounds().maxX());
        EXPECT_LE(panel.maxY(), window->bounds().maxY());
        EXPECT_LT(panel.width(), window->bounds().width()) << "a popover, not a full-width sheet";

        ui::InputDriver driver(window);
        // Taps 30 points above the panel when there is room, otherwise 30 below, so the tap always
        // lands outside the panel.
        const auto outside = panel.minY() > 60 ? graphics::Point{panel.midX(), panel.minY() - 30}
                                               : graphics::Point{panel.midX(), panel.maxY() + 30};
        const auto hit = driver.tap(outside);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->accessibilityIdentifier, "ShareSheetBackdrop");
        dispatch::advance(ui::ViewController::transitionDuration);
        EXPECT_FALSE(screen->presentedViewController()) << "a touch outside closes it";
    }
}

} // namespace
