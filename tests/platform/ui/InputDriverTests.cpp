/*
 * Checks that the InputDriver's synthetic touches reach screens the way a user's would, and that
 * its dump of the view tree reads as expected. DriverTest shows a screen through a Recorder that
 * writes to the shared log, clears that log once the screen is up, and hands back the screen. Each
 * case then taps a control, by view or by window point, lets transitions finish with
 * dispatch::advance, and checks the control's effect. The haptics case instead reads the global
 * HapticLog.
 */
#include "Recorder.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "support/UiSupport.h"
#include "ui/AlertController.h"
#include "ui/Button.h"
#include "ui/FeedbackGenerator.h"
#include "ui/InputDriver.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"
#include "ui/TextField.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using graphics::Rect;
using Log = std::vector<std::string>;

class DriverTest : public ::testing::Test {
protected:
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<ui::Window> window = ui::Window::make();
    ui::InputDriver driver{window};

    // The builder makes the screen's root view. Clearing the log after showing leaves only what
    // later steps cause.
    std::shared_ptr<ui::ViewController> showScreen(ui::ViewController::ViewBuilder builder) {
        auto screen = uitest::Recorder::make("screen", log, std::move(builder));
        testsupport::showInWindow(*window, screen);
        log->clear();
        return screen;
    }
};

TEST_F(DriverTest, TapsReachOnlyVisibleEnabledUncoveredControls) {
    std::shared_ptr<ui::Button> button;
    std::shared_ptr<ui::View> cover;
    showScreen([&](ui::ViewController&) {
        auto root = ui::View::make(window->bounds());
        button = ui::Button::make(ui::Button::Type::system, Rect::make(20, 100, 120, 44));
        button->setTitle("Like");
        cover = ui::View::make(Rect::make(0, 90, 80, 80));
        root->addSubview(button);
        root->addSubview(cover);
        return root;
    });
    int taps = 0;
    // taps counts touchUpInside actions, so each case compares it with its value from before the
    // tap.
    button->addAction([&](ui::Control&) { ++taps; }, ui::ControlEvent::touchUpInside);

    struct Case {
        const char* name;
        std::function<void()> setUp;
        bool reached;
    };
    // The cover starts over the left part of the button, x 0 to 80 against the button's 20 to 140,
    // and the plain tap still gets through. Widened to 200, the cover hides the whole button. A
    // 200-point translation moves the button to y 300 to 344, below the cover's 90 to 170.
    const Case cases[] = {
        {"plain", [] {}, true},
        {"hidden", [&] { button->setHidden(true); }, false},
        {"transparent", [&] { button->setAlpha(0); }, false},
        {"interaction off", [&] { button->isUserInteractionEnabled = false; }, false},
        {"covered", [&] { cover->setFrame(Rect::make(0, 90, 200, 80)); }, false},
        {"moved out from under the cover by a transform",
         [&] {
             cover->setFrame(Rect::make(0, 90, 200, 80));
             button->setTransform(graphics::AffineTransform::translation(0, 200));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same visible, enabled, uncovered button, so one row's setUp
        // cannot leak into the next.
        button->setHidden(false);
        button->setAlpha(1);
        button->isUserInteractionEnabled = true;
        button->setTransform(graphics::AffineTransform::identity());
        cover->setFrame(Rect::make(0, 90, 80, 80));
        c.setUp();
        const int before = taps;
        EXPECT_EQ(driver.tap(*button), c.reached);
        EXPECT_EQ(taps - before, c.reached ? 1 : 0);
    }
    // taps is 2 here, one from the plain row and one from the transform row.
    button->setEnabled(false);
    EXPECT_TRUE(driver.tap(*button)) << "the touch arrives";
    EXPECT_EQ(taps, 2) << "but a disabled button sends nothing";
}

TEST_F(DriverTest, TappingATextFieldStartsEditing) {
    std::shared_ptr<ui::TextField> field;
    showScreen([&](ui::ViewController&) {
        auto root = ui::View::make(window->bounds());
        field = ui::TextField::make(Rect::make(20, 200, 300, 40));
        root->addSubview(field);
        return root;
    });
    EXPECT_TRUE(driver.tap(*field));
    // The tapped field begins editing and becomes the window's first responder. endEditing reports
    // that it ended something and clears both.
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(window->firstResponder(), field);
    EXPECT_TRUE(window->endEditing());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(window->firstResponder(), nullptr);

    EXPECT_TRUE(driver.tap(*field));
    // Taking the field out of the tree while it edits also ends the editing and clears the first
    // responder.
    field->removeFromSuperview();
    EXPECT_FALSE(field->isEditing()) << "a removed field stops editing";
    EXPECT_EQ(window->firstResponder(), nullptr);
}

TEST_F(DriverTest, TappingATabSelectsIt) {
    auto tabs = ui::TabBarController::make();
    auto first = uitest::Recorder::make("first", log);
    auto second = uitest::Recorder::make("second", log);
    first->tabBarItem.title = "Cards";
    second->tabBarItem.title = "Search";
    tabs->setViewControllers({first, second});
    testsupport::showInWindow(*window, tabs);

    const auto bar = tabs->tabBar()->frame();
    // Ten points from the right end of the bar lands on the second of the two tabs, so index 1 is
    // selected and its screen appears.
    driver.tap(graphics::Point{bar.maxX() - 10, bar.midY()});
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(second->appearanceState(), ui::AppearanceState::appeared);
}

TEST_F(DriverTest, TappingTheBackButtonPopsTheTopScreen) {
    auto root = uitest::Recorder::make("root", log);
    auto pushed = uitest::Recorder::make("pushed", log);
    root->setTitle("Search");
    auto navigation = ui::NavigationController::make(root);
    testsupport::showInWindow(*window, navigation);
    // The push is not animated, and draining the main loop finishes the queued work before the bar
    // is measured.
    navigation->push(pushed, false);
    dispatch::mainloop::drain();

    const auto bar = navigation->navigationBar();
    // Converting to nullptr gives the bar's frame in window coordinates, which is what the driver
    // taps in.
    const auto frame = bar->convert(bar->bounds(), nullptr);
    // Past the back button's reach the bar does nothing.
    driver.tap(graphics::Point{frame.minX() + ui::NavigationBar::backButtonWidth + 20,
                               frame.minY() + ui::NavigationBar::height / 2});
    // Waiting a full transition shows that no pop started.
    dispatch::advance(ui::ViewController::transitionDuration);
    EXPECT_EQ(navigation->topViewController(), pushed);

    // Twenty points in, level with the bar's middle, is inside the back button. The pushed screen
    // pops, and root appears again after the transition.
    driver.tap(graphics::Point{frame.minX() + 20, frame.minY() + ui::NavigationBar::height / 2});
    dispatch::advance(ui::ViewController::transitionDuration);
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_EQ(root->appearanceState(), ui::AppearanceState::appeared);
}

TEST_F(DriverTest, DumpsTheViewTree) {
    showScreen([&](ui::ViewController&) {
        auto root = ui::View::make(window->bounds());
        auto title = ui::Label::make(Rect::make(0, 0, 290, 70));
        title->setText("No Results");
        title->accessibilityIdentifier = "noResults";
        auto hidden = ui::View::make(Rect::make(1, 2, 3, 4));
        hidden->setHidden(true);
        hidden->setAlpha(0.5);
        auto like = ui::Button::make(ui::Button::Type::custom, Rect::make(0, 80, 40, 40));
        like->setTitle("Like");
        root->addSubview(title);
        root->addSubview(hidden);
        root->addSubview(like);
        return root;
    });
    // Laying out first gives the button's inner image view and label their frames before the dump.
    window->layoutIfNeeded();
    // Each line gives the type, the identifier after "#", the frame as "x y; w x h" and any text
    // in quotes. alpha and hidden appear on the view that has them, and each level indents two
    // more spaces.
    EXPECT_EQ(driver.dump(), "ui::Window (0 0; 390 x 844)\n"
                             "  ui::View (0 0; 390 x 844)\n"
                             "    ui::Label #noResults (0 0; 290 x 70) \"No Results\"\n"
                             "    ui::View (1 2; 3 x 4) alpha=0.5 hidden\n"
                             "    ui::Button (0 80; 40 x 40) \"Like\"\n"
                             "      ui::ImageView (0 0; 0 x 40)\n"
                             "      ui::Label (0 0; 40 x 40) \"Like\"\n");
}

TEST_F(DriverTest, AlertButtonsDismissThenRunTheirHandler) {
    // An empty builder. showScreen returns the Recorder whose log the next check reads.
    auto screen = showScreen({});
    auto alert = ui::AlertController::make("Rate VarNelo", "Enjoying it?");
    std::vector<std::string> events;
    alert->addAction(ui::AlertAction::make(
        "Later", ui::AlertAction::Style::cancel, [&](ui::AlertAction& action) {
            events.push_back(action.title());
            events.push_back(alert->presentingViewController() ? "still presented" : "dismissed");
        }));
    alert->addAction(ui::AlertAction::make("Rate"));
    screen->present(alert, true);
    // The extra millisecond moves the clock past the end of the transition.
    dispatch::advance(ui::ViewController::transitionDuration + 0.001);
    EXPECT_EQ(*log, Log{}) << "the presenter stays on screen";

    // The cancel action's button is found by the identifier "Later".
    auto later = alert->view()->viewWithIdentifier("Later");
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(driver.tap(*later));
    EXPECT_TRUE(events.empty()) << "the handler waits for the dismissal";
    // The handler runs after the alert is gone, so it finds no presenting controller and logs
    // "dismissed".
    dispatch::advance(ui::ViewController::transitionDuration + 0.001);
    EXPECT_EQ(events, (std::vector<std::string>{"Later", "dismissed"}));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST(Haptics, GeneratorsRecordWhatFiredAndWhen) {
    // The log is global, so it is cleared first to drop events from other tests, and again at the
    // end.
    ui::HapticLog::clear();
    ui::ImpactFeedbackGenerator::make(ui::ImpactStyle::heavy)->impactOccurred();
    dispatch::advance(1);
    ui::NotificationFeedbackGenerator::make()->notificationOccurred(
        ui::NotificationFeedbackType::success);
    const auto& events = ui::HapticLog::events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, ui::HapticEvent::Kind::impact);
    EXPECT_EQ(events[0].impactStyle, ui::ImpactStyle::heavy);
    EXPECT_EQ(events[1].kind, ui::HapticEvent::Kind::notification);
    EXPECT_EQ(events[1].notificationType, ui::NotificationFeedbackType::success);
    // Events carry the dispatch clock's time, so advancing one second between them gives a
    // difference of exactly 1.
    EXPECT_DOUBLE_EQ(events[1].time - events[0].time, 1);
    ui::HapticLog::clear();
    EXPECT_TRUE(ui::HapticLog::events().empty());
}

} // namespace
