/*
 * Exercises a progress overlay whose show, progress, message and dismiss calls are queued to the
 * main loop, so each test drains the loop before reading state or view. The test clock steps
 * through delays, display times and the fade-out. The state (visible flag, kind, status, progress)
 * changes as soon as the queued work runs, but the view stays in the key window until a fade of
 * fadeDuration ends. Each show returns a display handle that dismissDisplay can target, a later
 * show cancels a pending dismissal, and each display posts didShowNotification with its state.
 */
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "foundation/NotificationCenter.h"
#include "services/ProgressOverlay.h"
#include "services/ProgressOverlayView.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Label.h"
#include "ui/Window.h"

#include <any>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

using services::ProgressOverlay;
using services::ProgressOverlayKind;
using services::ProgressOverlayMaskType;
using services::ProgressOverlayState;
using services::ProgressOverlayStyle;

class ProgressOverlayTest : public ::testing::Test {
protected:
    std::shared_ptr<ui::Window> window = ui::Window::make();
    std::shared_ptr<ProgressOverlay> overlay = ProgressOverlay::make();

    // Making the window key and then draining leaves no queued setup work to leak into a test.
    void SetUp() override {
        window->makeKeyAndVisible();
        dispatch::mainloop::drain();
    }
    const ProgressOverlayState& state() const { return overlay->state(); }
    // True while the overlay's view sits directly in the fixture's window, whether or not it is
    // fading.
    bool isInWindow() const { return overlay->view() && overlay->view()->superview() == window; }
    // Waits one millisecond past the fade duration, so the fade-out finishes and the view is
    // removed.
    void finishFade() { dispatch::advance(ProgressOverlay::fadeDuration + 0.001); }
};

TEST_F(ProgressOverlayTest, ShowsOnTheMainQueueOnTopOfTheKeyWindow) {
    // The extra subview shows that the overlay is added above existing content.
    window->addSubview(ui::View::make());
    overlay->show("Loading...");
    EXPECT_FALSE(state().isVisible) << "the work waits for the main queue";

    dispatch::mainloop::drain();
    // The state fields are visible, kind, status text and progress; progress is 0 for kinds other
    // than progress.
    EXPECT_EQ(state(), (ProgressOverlayState{true, ProgressOverlayKind::spinner, "Loading...", 0}));
    ASSERT_TRUE(isInWindow());
    EXPECT_EQ(window->subviews().back(), overlay->view());
    EXPECT_EQ(overlay->view()->frame(), window->bounds());
    EXPECT_TRUE(overlay->view()->spinner()->isAnimating());
    EXPECT_EQ(overlay->view()->statusLabel()->text(), "Loading...");
    EXPECT_FALSE(overlay->view()->statusLabel()->isHidden());
}

TEST_F(ProgressOverlayTest, EachKindShowsItsOwnContent) {
    struct Case {
        const char* name;
        std::function<void()> show;
        ProgressOverlayKind kind;
        bool spinning;
        bool bar;
        std::string symbol;
    };
    // The cases run in order without dismissing, so each show replaces the previous content on the
    // same view.
    const Case cases[] = {
        {"spinner", [&] { overlay->show(); }, ProgressOverlayKind::spinner, true, false, ""},
        {"progress", [&] { overlay->showProgress(0.5); }, ProgressOverlayKind::progress, false,
         true, ""},
        {"success", [&] { overlay->showSuccess("Saved as GIF!"); }, ProgressOverlayKind::success,
         false, false, "✓"},
        {"error", [&] { overlay->showError("Something went wrong, try again later."); },
         ProgressOverlayKind::error, false, false, "✕"},
        {"info", [&] { overlay->showInfo("Note"); }, ProgressOverlayKind::info, false, false, "i"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        testCase.show();
        dispatch::mainloop::drain();
        const auto& view = *overlay->view();
        EXPECT_EQ(state().kind, testCase.kind);
        EXPECT_EQ(view.spinner()->isAnimating(), testCase.spinning);
        EXPECT_EQ(view.progressTrack()->isHidden(), !testCase.bar);
        EXPECT_EQ(view.symbolLabel()->text(), testCase.symbol);
        EXPECT_EQ(view.symbolLabel()->isHidden(), testCase.symbol.empty());
    }
    // After the last case, info with "Note", the status label is still shown.
    EXPECT_TRUE(overlay->view()->statusLabel()->isHidden() == false);
}

TEST_F(ProgressOverlayTest, ProgressKeepsTheReportedFractionAndDrawsItClamped) {
    struct Case {
        double reported;
        double drawn;
    };
    // The state keeps the raw value, even 1.7 or NaN, while the fill width uses the value clamped
    // to 0..1. On a 200-point track, 1.7 draws as 200, and −0.5 or NaN draws as 0.
    for (const auto& testCase :
         {Case{0.25, 0.25}, Case{1.7, 1.0}, Case{-0.5, 0.0}, Case{NAN, 0.0}}) {
        SCOPED_TRACE(testCase.reported);
        overlay->showProgress(testCase.reported);
        dispatch::mainloop::drain();
        EXPECT_EQ(state().kind, ProgressOverlayKind::progress);
        if (std::isnan(testCase.reported))
            EXPECT_TRUE(std::isnan(state().progress));
        else
            EXPECT_EQ(state().progress, testCase.reported);
        // A progress display carries no status text, so status is an empty optional.
        EXPECT_FALSE(state().status);
        const auto& view = *overlay->view();
        EXPECT_DOUBLE_EQ(view.progressFill()->frame().width(),
                         view.progressTrack()->bounds().width() * testCase.drawn);
    }
}

TEST_F(ProgressOverlayTest, PostsEveryDisplayAlsoThoseReplacedInTheSameTurn) {
    std::vector<ProgressOverlayState> shown;
    auto& center = foundation::NotificationCenter::defaultCenter();
    // Observes only notifications sent by this overlay; each one carries the displayed state under
    // stateKey.
    const auto token = center.addObserver(ProgressOverlay::didShowNotification, overlay.get(),
                                          nullptr, [&](const foundation::Notification& note) {
                                              shown.push_back(std::any_cast<ProgressOverlayState>(
                                                  note.userInfo.at(ProgressOverlay::stateKey)));
                                          });
    // Four calls happen in one turn of the main loop. Each show still posts, with its progress
    // unclamped, and the final dismiss posts nothing.
    overlay->showProgress(0.5);
    overlay->showProgress(1.25);
    overlay->showSuccess("Done");
    overlay->dismiss();
    dispatch::mainloop::drain();
    center.removeObserver(token);

    const std::vector<ProgressOverlayState> expected = {
        {true, ProgressOverlayKind::progress, std::nullopt, 0.5},
        {true, ProgressOverlayKind::progress, std::nullopt, 1.25},
        {true, ProgressOverlayKind::success, "Done", 0},
    };
    EXPECT_EQ(shown, expected) << "a dismissal is not a display";
}

TEST_F(ProgressOverlayTest, MessagesGoAwayAfterTheirDisplayTime) {
    struct Case {
        const char* name;
        double maximum;
        std::string text;
        double shownFor;
    };
    // Without a maximum, display time grows with text length: 5 s for a short message and 6.5 s
    // for 100 characters. A maximum caps it, here at 1.5 s.
    const Case cases[] = {
        {"short text, no maximum", INFINITY, "Saved as MP4!", 5.0},
        {"long text, no maximum", INFINITY, std::string(100, 'x'), 6.5},
        {"maximum of 1.5 s", 1.5, "LivePhoto Saved!", 1.5},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        overlay->setMaximumDismissTimeInterval(testCase.maximum);
        overlay->showSuccess(testCase.text);
        dispatch::mainloop::drain();
        EXPECT_DOUBLE_EQ(overlay->displayDuration(testCase.text), testCase.shownFor);
        // Just before the display time ends, the message is still up; the last 0.01 s takes it
        // down and starts the fade.
        dispatch::advance(testCase.shownFor - 0.01);
        EXPECT_TRUE(state().isVisible);
        dispatch::advance(0.01);
        EXPECT_FALSE(state().isVisible);
        EXPECT_TRUE(isInWindow()) << "it is fading out";
        finishFade();
        EXPECT_FALSE(isInWindow());
    }
}

TEST_F(ProgressOverlayTest, DismissesAfterTheDelayThenRunsTheCompletion) {
    int completions = 0;
    overlay->show();
    // The dismissal waits 1 s and then fades, and the completion runs only after the fade ends.
    overlay->dismiss(1.0, [&] { ++completions; });
    dispatch::mainloop::drain();
    dispatch::advance(0.99);
    EXPECT_TRUE(state().isVisible);
    dispatch::advance(0.01);
    EXPECT_FALSE(state().isVisible);
    EXPECT_EQ(completions, 0) << "the completion waits for the fade";
    finishFade();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(isInWindow());
}

TEST_F(ProgressOverlayTest, AShowBeforeTheDelayCancelsTheDismissal) {
    int completions = 0;
    overlay->show();
    overlay->dismiss(1.0, [&] { ++completions; });
    dispatch::mainloop::drain();
    dispatch::advance(0.5);
    // A new show halfway through the delay cancels the pending dismissal, so neither the hide nor
    // its completion happens.
    overlay->show("Again");
    dispatch::advance(2);
    EXPECT_EQ(state().status, "Again");
    EXPECT_TRUE(state().isVisible);
    EXPECT_EQ(completions, 0);
}

TEST_F(ProgressOverlayTest, AShowDuringTheFadeOutKeepsTheView) {
    // Show, dismiss and show again happen in one turn. The last show wins: after the fade the view
    // is still attached and fully opaque.
    overlay->show();
    overlay->dismiss();
    overlay->show("Back");
    dispatch::mainloop::drain();
    finishFade();
    EXPECT_TRUE(state().isVisible);
    EXPECT_TRUE(isInWindow());
    EXPECT_EQ(overlay->view()->alpha(), 1);
}

TEST_F(ProgressOverlayTest, ADisplayDismissalTakesDownOnlyThatDisplay) {
    // Every kind of show names a display of its own.
    const std::vector<services::ProgressOverlayDisplay> displays{
        overlay->show(), overlay->showProgress(0.5), overlay->showSuccess("Done"),
        overlay->showError("Failed"), overlay->showInfo("Note")};
    // Consecutive handles differ, so dismissDisplay can tell a display apart from the one that
    // replaced it.
    for (size_t i = 1; i < displays.size(); ++i)
        EXPECT_NE(displays[i - 1], displays[i]);
    dispatch::mainloop::drain();
    struct Case {
        const char* name;
        bool laterShow;   // someone else shows after the first display took effect
        bool queuedAfter; // ... or calls show right after the dismissal
        bool visibleAfter;
        const char* status;
    };
    const Case cases[] = {
        {"still the latest", false, false, false, nullptr},
        {"replaced by a later show", true, false, true, "Theirs"},
        {"a later show queued behind it still appears", false, true, true, "Theirs"},
    };
    // Each case shows "Mine", then either lets another show take over, queues one after the
    // dismissal, or does neither. Dismissing a superseded handle does nothing, while dismissing
    // the current one hides the overlay.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto mine = overlay->show("Mine");
        dispatch::mainloop::drain();
        if (testCase.laterShow) {
            overlay->show("Theirs");
            dispatch::mainloop::drain();
        }
        overlay->dismissDisplay(mine);
        if (testCase.queuedAfter)
            overlay->show("Theirs");
        dispatch::mainloop::drain();
        finishFade();
        EXPECT_EQ(state().isVisible, testCase.visibleAfter);
        EXPECT_EQ(isInWindow(), testCase.visibleAfter);
        if (testCase.status) {
            EXPECT_EQ(state().status, testCase.status);
        }
        // Resets the overlay and waits out the fade, so the next case starts hidden and detached.
        overlay->dismiss();
        dispatch::mainloop::drain();
        finishFade();
    }
}

TEST_F(ProgressOverlayTest, ADelayedDisplayDismissalIsCancelledByAnyLaterShow) {
    const auto mine = overlay->show("Mine");
    // The delayed dismissal is requested in the same turn as the show, so "Mine" is still the
    // current display when it is scheduled.
    overlay->dismissDisplay(mine, 1.0);
    dispatch::mainloop::drain();
    dispatch::advance(0.5);
    EXPECT_TRUE(state().isVisible);
    // This later show at 0.5 s cancels the dismissal; one more second passes the 1 s mark with
    // "Theirs" still shown.
    overlay->show("Theirs");
    dispatch::mainloop::drain();
    dispatch::advance(1.0);
    EXPECT_TRUE(state().isVisible);
    EXPECT_EQ(state().status, "Theirs");
}

TEST_F(ProgressOverlayTest, DismissingNothingStillRunsTheCompletion) {
    bool completed = false;
    // With no delay and nothing on screen, the completion still runs once the main loop is
    // drained.
    overlay->dismiss(0, [&] { completed = true; });
    dispatch::mainloop::drain();
    EXPECT_TRUE(completed);
}

TEST_F(ProgressOverlayTest, TheMaskDimsAndSwallowsTouchesAsItsTypeSays) {
    // Black at 0.8 alpha is used only by the custom mask type.
    const auto custom = graphics::Color::fromWhite(0, 0.8);
    overlay->setBackgroundLayerColor(custom);
    struct Case {
        ProgressOverlayMaskType mask;
        graphics::Color color;
        bool takesTouches;
    };
    // none leaves the backdrop clear and lets touches through. Every other type makes the view
    // catch touches: black and gradient tint with black at 0.4 alpha, and custom uses the colour
    // set above.
    const Case cases[] = {
        {ProgressOverlayMaskType::none, graphics::Color::clear(), false},
        {ProgressOverlayMaskType::clear, graphics::Color::clear(), true},
        {ProgressOverlayMaskType::black, graphics::Color::fromWhite(0, 0.4), true},
        {ProgressOverlayMaskType::gradient, graphics::Color::fromWhite(0, 0.4), true},
        {ProgressOverlayMaskType::custom, custom, true},
    };
    overlay->show();
    dispatch::mainloop::drain();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(static_cast<int>(testCase.mask));
        overlay->setDefaultMaskType(testCase.mask);
        EXPECT_EQ(overlay->settings().maskType, testCase.mask) << "at once on the main thread";
        EXPECT_EQ(overlay->view()->backgroundColor(), testCase.color);
        // Hit testing a point at the window's corner shows whether the full-window mask view takes
        // touches or passes them on.
        const auto corner = graphics::Point{1, 1};
        EXPECT_EQ(window->hitTest(corner) == overlay->view(), testCase.takesTouches);
    }
}

TEST_F(ProgressOverlayTest, TheStyleColoursTheBox) {
    overlay->show("Styled");
    dispatch::mainloop::drain();
    // The view is read once, because style changes restyle the view already on screen at once.
    const auto& view = *overlay->view();
    struct Case {
        const char* name;
        std::function<void()> apply;
        graphics::Color box;
        graphics::Color content;
    };
    // Dark gives a black box with white text and spinner, and light gives a 0.96-white box with
    // black content. Setting either colour directly switches the style to custom, which is checked
    // after the loop.
    const Case cases[] = {
        {"dark", [&] { overlay->setDefaultStyle(ProgressOverlayStyle::dark); },
         graphics::Color::black(), graphics::Color::white()},
        {"light", [&] { overlay->setDefaultStyle(ProgressOverlayStyle::light); },
         graphics::Color::fromWhite(0.96), graphics::Color::black()},
        {"custom, as the dark front sets it",
         [&] {
             overlay->setForegroundColor(graphics::Color::white());
             overlay->setBackgroundColor(graphics::Color::clear());
         },
         graphics::Color::clear(), graphics::Color::white()},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        testCase.apply();
        EXPECT_EQ(view.box()->backgroundColor(), testCase.box);
        EXPECT_EQ(view.statusLabel()->textColor, testCase.content);
        EXPECT_EQ(view.spinner()->color, testCase.content);
    }
    EXPECT_EQ(overlay->settings().style, ProgressOverlayStyle::custom);
}

TEST_F(ProgressOverlayTest, WithoutAKeyWindowTheStateStillFollows) {
    const auto orphan = ProgressOverlay::make();
    // Dropping the fixture's window leaves no key window. The separate overlay still updates its
    // state, but its view is never attached.
    window.reset();
    orphan->showError("Something went wrong, try again later.");
    dispatch::mainloop::drain();
    EXPECT_TRUE(orphan->state().isVisible);
    EXPECT_FALSE(orphan->view()->superview());
}

} // namespace
