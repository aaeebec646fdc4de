/*
 * Tests the splash screen that launch() leaves as the window's root: how its animation view is set
 * up and faded in, that each appearance adds another animation view, the timed presentation of the
 * tab bar controller, and selecting a tab by tapping. The Splash fixture reaches the screens
 * through the window, so each test sees only what the launch built.
 */
#include "ShellFixture.h"
#include "Varnelo/browse/CardsViewController.h"
#include "Varnelo/browse/ProfileViewController.h"
#include "Varnelo/shell/SplashViewController.h"
#include "dispatch/Clock.h"
#include "services/AnimationView.h"
#include "ui/InputDriver.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"

#include <gtest/gtest.h>

namespace {

using shelltest::LaunchedApp;
using varnelo::SplashViewController;

class Splash : public LaunchedApp {
protected:
    // Null if the window's root is not the splash screen.
    std::shared_ptr<SplashViewController> splash() const {
        return std::dynamic_pointer_cast<SplashViewController>(window()->rootViewController());
    }
    std::shared_ptr<ui::TabBarController> tabs() const {
        // The tabs are whatever the splash screen has presented, null before the segue.
        return std::dynamic_pointer_cast<ui::TabBarController>(splash()->presentedViewController());
    }
};

TEST_F(Splash, IsTheFirstScreenAndFadesItsAnimationInBehindEverything) {
    launch();
    ASSERT_TRUE(window());
    const auto screen = splash();
    ASSERT_TRUE(screen);
    const auto animation = screen->animationView();
    ASSERT_TRUE(animation);
    ASSERT_TRUE(animation->animation()) << "welcomeAnimation did not load";
    EXPECT_TRUE(animation->isAnimationPlaying());
    EXPECT_EQ(animation->loopMode, services::LoopMode::loop);
    EXPECT_EQ(animation->contentMode, ui::ContentMode::scaleToFill);
    EXPECT_EQ(animation->backgroundColor(), graphics::Color::black());
    EXPECT_EQ(animation->frame(), screen->view()->bounds());
    ASSERT_FALSE(screen->view()->subviews().empty());
    // Being the first subview puts the animation behind every other view of the screen.
    EXPECT_EQ(screen->view()->subviews().front(), animation);

    EXPECT_EQ(animation->alpha(), 1);
    const auto fade =
        std::dynamic_pointer_cast<ui::BasicAnimation>(animation->layer()->animation("opacity"));
    ASSERT_TRUE(fade);
    // The view's alpha is already 1; the fade is a separate opacity animation on its layer from 0
    // to 1.
    EXPECT_EQ(fade->fromValue, ui::AnimationValue(0.0));
    EXPECT_EQ(fade->toValue, ui::AnimationValue(1.0));
    EXPECT_DOUBLE_EQ(fade->timing.duration, SplashViewController::fadeInDuration);
}

TEST_F(Splash, EachAppearanceAddsANewAnimationBehindTheOthers) {
    launch();
    const auto screen = splash();
    const auto first = screen->animationView();
    // Disappears and appears again without animation, as when the screen is covered and shown once
    // more.
    screen->beginAppearanceTransition(false, false);
    screen->endAppearanceTransition();
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();
    dispatch::mainloop::drain();

    ASSERT_NE(screen->animationView(), first);
    const auto& subviews = screen->view()->subviews();
    ASSERT_GE(subviews.size(), 2u);
    // The newest animation view goes to index 0, pushing the earlier one to index 1.
    EXPECT_EQ(subviews[0], screen->animationView());
    EXPECT_EQ(subviews[1], first);
}

TEST_F(Splash, LeadsToTheTabsTwoAndAHalfSecondsAfterItsViewLoaded) {
    launch();
    // 0.01 short of segueDelay nothing is presented yet; the next 0.01 reaches the delay exactly.
    dispatch::advance(SplashViewController::segueDelay - 0.01);
    EXPECT_FALSE(splash()->presentedViewController());

    dispatch::advance(0.01);
    const auto tabBar = tabs();
    ASSERT_TRUE(tabBar);
    // Waits out the presentation so the tab bar controller reaches the appeared state.
    dispatch::advance(ui::ViewController::transitionDuration);
    EXPECT_EQ(tabBar->modalPresentationStyle, ui::ModalPresentationStyle::fullScreen);
    EXPECT_EQ(tabBar->appearanceState(), ui::AppearanceState::appeared);

    const auto& screens = tabBar->viewControllers();
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens[1]->storyboardIdentifier(), "CardsViewController");
    EXPECT_TRUE(std::dynamic_pointer_cast<varnelo::CardsViewController>(screens[1]));
    // Each tab needs an image; its title goes into the failure message to tell which one lacks it.
    for (const auto& screen : screens)
        EXPECT_TRUE(screen->tabBarItem.image) << screen->tabBarItem.title.value_or("");
    const auto search = std::dynamic_pointer_cast<ui::NavigationController>(screens[0]);
    const auto profile = std::dynamic_pointer_cast<ui::NavigationController>(screens[2]);
    ASSERT_TRUE(search && search->topViewController());
    ASSERT_TRUE(profile && profile->topViewController());
    EXPECT_EQ(search->topViewController()->storyboardIdentifier(), "SearchViewController");
    EXPECT_EQ(profile->topViewController()->storyboardIdentifier(), "ProfileViewController");
    EXPECT_TRUE(
        std::dynamic_pointer_cast<varnelo::ProfileViewController>(profile->topViewController()));
    // The first tab, the search navigation, is the one selected after the segue.
    EXPECT_EQ(tabBar->selectedViewController(), screens[0]);
}

TEST_F(Splash, TabsAreSelectedByTappingTheTabBar) {
    launch();
    dispatch::advance(SplashViewController::segueDelay + ui::ViewController::transitionDuration);
    const auto tabBar = tabs();
    ASSERT_TRUE(tabBar);
    // Lays out first so the tab bar's frame holds real values before a tap point is taken from it.
    tabBar->view()->layoutIfNeeded();
    ui::InputDriver driver(window());
    // The input driver's dump goes into every failure message from here on.
    SCOPED_TRACE(driver.dump());

    const auto bar = tabBar->tabBar()->frame();
    const auto cardsItem =
        tabBar->view()->convertToWindow({bar.minX() + bar.width() * 1.5 / 3, bar.midY()});
    EXPECT_TRUE(driver.tap(cardsItem));
    EXPECT_EQ(tabBar->selectedIndex(), 1);
    EXPECT_EQ(tabBar->selectedViewController()->appearanceState(), ui::AppearanceState::appeared);
}

} // namespace
