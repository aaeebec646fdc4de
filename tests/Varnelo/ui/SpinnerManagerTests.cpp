#include "Varnelo/ui/FooterCollectionReusableView.h"
#include "Varnelo/ui/SpinnerManager.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "services/ProgressOverlay.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using services::ProgressOverlay;
using services::ProgressOverlayKind;
using services::ProgressOverlayMaskType;
using varnelo::SpinnerManager;

class Spinner : public ::testing::Test {
protected:
    void SetUp() override {
        window->makeKeyAndVisible();
        dispatch::mainloop::drain();
    }
    // The overlay serves the whole program: nothing a case showed may still be up for the next.
    void TearDown() override {
        overlay->dismiss();
        dispatch::mainloop::drain();
        dispatch::advance(ProgressOverlay::fadeDuration + 0.01);
    }
    const services::ProgressOverlayState& state() const { return overlay->state(); }
    const services::ProgressOverlaySettings& settings() const { return overlay->settings(); }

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

    const auto dark = settings();
    EXPECT_EQ(dark.maskType, ProgressOverlayMaskType::black);
    EXPECT_EQ(dark.foregroundColor, graphics::Color::white());
    EXPECT_EQ(dark.backgroundColor, graphics::Color::clear());
    EXPECT_EQ(dark.style, services::ProgressOverlayStyle::custom);
    EXPECT_EQ(dark.backgroundLayerColor, graphics::Color::black().withAlphaComponent(0.8));

    SpinnerManager::shared().show("Again", false);
    dispatch::mainloop::drain();
    EXPECT_EQ(state().status, "Again");
    EXPECT_EQ(settings(), dark);
}

TEST_F(Spinner, HidesAfterTheDelayOrAtOnce) {
    struct Case {
        const char* name;
        std::optional<double> after;
        bool immediately;
        double visibleFor;
    };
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
            dispatch::advance(testCase.visibleFor - 0.01);
            EXPECT_TRUE(state().isVisible);
            dispatch::advance(deadline - dispatch::clock().now());
        }
        EXPECT_FALSE(state().isVisible);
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
    overlay->show("Someone else's");
    dispatch::mainloop::drain();
    SpinnerManager::shared().hideDisplay(earlier);
    dispatch::mainloop::drain();
    dispatch::advance(ProgressOverlay::fadeDuration + 0.01);
    EXPECT_TRUE(state().isVisible);
    EXPECT_EQ(state().status, "Someone else's");
}

TEST(StoryboardViews, FooterRoundsAndOutlinesItsButtonInItsTint) {
    auto footer = varnelo::FooterCollectionReusableView::make();
    auto button = ui::Button::make(ui::Button::Type::system);
    button->setTintColor(graphics::Color::systemPink());
    footer->addSubview(button);
    footer->moreButton = button;
    footer->awakeFromNib();
    EXPECT_EQ(button->layer()->cornerRadius(), 15);
    EXPECT_EQ(button->layer()->borderWidth(), 1.5);
    EXPECT_EQ(button->layer()->borderColor(), graphics::Color::systemPink());

    auto unconnected = varnelo::FooterCollectionReusableView::make();
    unconnected->awakeFromNib();
    EXPECT_TRUE(unconnected->moreButton.expired());
}

} // namespace
