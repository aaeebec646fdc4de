/*
 * Drives the shared spinner manager against the program-wide progress overlay, on a main loop that
 * runs only when drained and a clock that moves only when advanced. Each show or hide is queued on
 * the main queue, so its effect appears only after a drain and in queue order, and a fade must be
 * advanced past before the overlay is gone. Because the overlay and its settings serve the whole
 * program, the fixture resets the settings before each case and dismisses and fades out after it.
 * The footer view's awakeFromNib styling is checked here too.
 */
#include "Varnelo/ui/FooterCollectionReusableView.h"
#include "Varnelo/ui/SpinnerManager.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "foundation/NotificationCenter.h"
#include "services/ProgressOverlay.h"
#include "services/ProgressOverlayView.h"
#include "ui/Window.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using services::ProgressOverlay;
using services::ProgressOverlayKind;
using services::ProgressOverlayMaskType;
using services::ProgressOverlaySettings;
using varnelo::SpinnerManager;

// What the overlay put on screen when one display took effect.
struct Presented {
    ProgressOverlayKind kind;
    ProgressOverlaySettings settings;
    std::optional<graphics::Color> boxColor;
};

// Fixture whose set-up and tear-down hand every case the shared overlay in the same state.
class Spinner : public ::testing::Test {
protected:
    void SetUp() override {
        window->makeKeyAndVisible();
        restoreDefaultSettings();
        // Runs anything still queued so that it cannot take effect inside the case.
        dispatch::mainloop::drain();
    }
    // The overlay serves the whole program: nothing a case showed may still be up for the next.
    void TearDown() override {
        overlay->dismiss();
        dispatch::mainloop::drain();
        // Moving the clock just past the fade lets the dismissal finish, so the next case starts
        // with nothing on screen.
        dispatch::advance(ProgressOverlay::fadeDuration + 0.01);
    }
    const services::ProgressOverlayState& state() const { return overlay->state(); }
    const ProgressOverlaySettings& settings() const { return overlay->settings(); }

    // The settings are the whole program's and an earlier case may have darkened them.
    void restoreDefaultSettings() {
        const ProgressOverlaySettings defaults;
        overlay->setDefaultMaskType(defaults.maskType);
        overlay->setForegroundColor(defaults.foregroundColor);
        overlay->setBackgroundColor(defaults.backgroundColor);
        overlay->setBackgroundLayerColor(defaults.backgroundLayerColor);
        overlay->setDefaultStyle(defaults.style);
        ASSERT_EQ(settings(), defaults);
    }

    // Runs the queued work and answers every display that took effect, as it was drawn then.
    std::vector<Presented> drainRecordingDisplays() {
        std::vector<Presented> presented;
        auto& center = foundation::NotificationCenter::defaultCenter();
        const auto token =
            center.addObserver(ProgressOverlay::didShowNotification, overlay.get(), nullptr,
                               [&](const foundation::Notification&) {
                                   // State, settings and box colour are read as each display
                                   // fires, because later work in the same drain may change them.
                                   presented.push_back({state().kind, settings(),
                                                        overlay->view()->box()->backgroundColor()});
                               });
        dispatch::mainloop::drain();
        center.removeObserver(token);
        return presented;
    }

    std::shared_ptr<ui::Window> window = ui::Window::make();
    const std::shared_ptr<ProgressOverlay>& overlay = ProgressOverlay::shared();
};

TEST_F(Spinner, ShowsOnTheMainQueueWithTheDarkStyleWhenAskedAndKeepsIt) {
    SpinnerManager::shared().show("Loading...", true);
    EXPECT_FALSE(state().isVisible) << "the work waits for the main queue";
    dispatch::mainloop::drain();
    EXPECT_TRUE(state().isVisible);
    EXPECT_EQ(state().kind, ProgressOverlayKind::spinner);
    EXPECT_EQ(state().status, "Loading...");

    // Showing with a background switches the overlay to the dark style: black mask, white
    // foreground and a clear box over a black layer at 0.8 alpha.
    const auto dark = settings();
    EXPECT_EQ(dark.maskType, ProgressOverlayMaskType::black);
    EXPECT_EQ(dark.foregroundColor, graphics::Color::white());
    EXPECT_EQ(dark.backgroundColor, graphics::Color::clear());
    EXPECT_EQ(dark.style, services::ProgressOverlayStyle::custom);
    EXPECT_EQ(dark.backgroundLayerColor, graphics::Color::black().withAlphaComponent(0.8));

    // A later show without a background changes only the status; the dark settings stay as they
    // were.
    SpinnerManager::shared().show("Again", false);
    dispatch::mainloop::drain();
    EXPECT_EQ(state().status, "Again");
    EXPECT_EQ(settings(), dark);
}

TEST_F(Spinner, StylesInTheMainQueueTurnSoAMessageQueuedBeforeKeepsTheEarlierStyle) {
    const ProgressOverlaySettings earlier = settings();
    // The error is queued first, so it must display with the settings in force before the
    // spinner's style is applied.
    overlay->showError("Failed");
    SpinnerManager::shared().show("Loading...", true);
    EXPECT_EQ(settings(), earlier) << "nothing changes before the main queue's turn";

    const auto presented = drainRecordingDisplays();
    // Exactly two displays, error then spinner, show that the style change ran between them in
    // queue order.
    ASSERT_EQ(presented.size(), 2u);
    EXPECT_EQ(presented[0].kind, ProgressOverlayKind::error);
    EXPECT_EQ(presented[0].settings, earlier);
    EXPECT_EQ(presented[0].boxColor, graphics::Color::fromWhite(0.96)) << "the light box";
    EXPECT_EQ(presented[1].kind, ProgressOverlayKind::spinner);
    EXPECT_EQ(presented[1].settings.maskType, ProgressOverlayMaskType::black);
    EXPECT_EQ(presented[1].boxColor, graphics::Color::clear()) << "the dark style's clear box";
}

// The show is queued in the call itself, so a dismissal asked for right after it comes later.
TEST_F(Spinner, AHideRightAfterAShowEndsHidden) {
    // Both modes are tried, since a show with a background also applies the dark style.
    for (const bool withBackground : {true, false}) {
        SCOPED_TRACE(withBackground ? "with background" : "without background");
        SpinnerManager::shared().show("Loading...", withBackground);
        SpinnerManager::shared().hide();
        dispatch::mainloop::drain();
        EXPECT_FALSE(state().isVisible);
        // Lets the fade end before the next round, so a leftover fade cannot affect what that
        // round reads.
        dispatch::advance(ProgressOverlay::fadeDuration + 0.01);

        // The handle comes back before the show has run, yet hideDisplay must still match it.
        const auto shown = SpinnerManager::shared().show("Loading...", withBackground);
        SpinnerManager::shared().hideDisplay(shown);
        dispatch::mainloop::drain();
        EXPECT_FALSE(state().isVisible) << "the display named at once is the one lifted";
        dispatch::advance(ProgressOverlay::fadeDuration + 0.01);
    }
}

TEST_F(Spinner, HidesAfterTheDelayOrAtOnce) {
    struct Case {
        const char* name;
        std::optional<double> after;
        bool immediately;
        double visibleFor;
    };
    // No delay hides on the next drain; a one-second delay keeps the overlay up for that second;
    // immediately hides at once even when a delay is given.
    const Case cases[] = {
        {"no delay", std::nullopt, false, 0},
        {"a second", 1.0, false, 1.0},
        {"immediately wins", 1.0, true, 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        SpinnerManager::shared().show("Loading...", false);
        dispatch::mainloop::drain();
        ASSERT_TRUE(state().isVisible);

        SpinnerManager::shared().hide(testCase.after, testCase.immediately);
        EXPECT_TRUE(state().isVisible) << "the work waits for the main queue";
        dispatch::mainloop::drain();
        if (testCase.visibleFor > 0) {
            // Computed as the queue computes its due time: two steps that add up to the delay
            // can fall a hair short of it once the clock has moved.
            const double deadline = dispatch::clock().now() + testCase.visibleFor;
            // Just short of the delay, the overlay must still be up.
            dispatch::advance(testCase.visibleFor - 0.01);
            EXPECT_TRUE(state().isVisible);
            // Steps to exactly the due time so that the hide falls due.
            dispatch::advance(deadline - dispatch::clock().now());
        }
        EXPECT_FALSE(state().isVisible);
        // Fades out before the next case shows again.
        dispatch::advance(ProgressOverlay::fadeDuration + 0.01);
    }
}

TEST_F(Spinner, HidingADisplayLiftsItAtOnceButNeverALaterOne) {
    const auto mine = SpinnerManager::shared().show("Loading...", true);
    dispatch::mainloop::drain();
    SpinnerManager::shared().hideDisplay(mine);
    dispatch::mainloop::drain();
    EXPECT_FALSE(state().isVisible) << "lifted without any delay";
    dispatch::advance(ProgressOverlay::fadeDuration + 0.01);

    const auto earlier = SpinnerManager::shared().show("Loading...", true);
    dispatch::mainloop::drain();
    // Another caller's show replaces the manager's display, so the earlier handle no longer names
    // what is up.
    overlay->show("Someone else's");
    dispatch::mainloop::drain();
    SpinnerManager::shared().hideDisplay(earlier);
    dispatch::mainloop::drain();
    // Advancing past the fade means that, had the call lifted the overlay, isVisible would already
    // read false.
    dispatch::advance(ProgressOverlay::fadeDuration + 0.01);
    EXPECT_TRUE(state().isVisible);
    EXPECT_EQ(state().status, "Someone else's");
}

// awakeFromNib styles a connected more button: radius 15 and a 1.5 border in the button's own
// tint, here pink.
TEST(StoryboardViews, FooterRoundsAndOutlinesItsButtonInItsTint) {
    auto footer = varnelo::FooterCollectionReusableView::make();
    auto button = ui::Button::make(ui::Button::Type::system);
    button->setTintColor(graphics::Color::systemPink());
    footer->addSubview(button);
    footer->connect({.moreButton = button});
    footer->awakeFromNib();
    EXPECT_EQ(button->layer()->cornerRadius(), 15);
    EXPECT_EQ(button->layer()->borderWidth(), 1.5);
    EXPECT_EQ(button->layer()->borderColor(), graphics::Color::systemPink());

    // Without connect there is no button, and awakeFromNib must still run and leave moreButton
    // empty.
    auto unconnected = varnelo::FooterCollectionReusableView::make();
    unconnected->awakeFromNib();
    EXPECT_FALSE(unconnected->moreButton());
}

} // namespace
