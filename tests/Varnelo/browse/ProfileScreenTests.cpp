/*
 * Tests the profile screen opened through ProfileRoad. They check that its nib outlets survive
 * layout and that its grid stays empty and asks for nothing. They check that the item-tap handler
 * pushes a detail screen only through a live navigation controller. They also check that the
 * header animation restarts after each layout pass and visibly moves, and that the thumbnail's
 * corner radius follows its height. Tests step the clock with dispatch::advance and run queued
 * main-queue work with dispatch::mainloop::drain before they look.
 */
#include "ProfileFixture.h"
#include "Varnelo/browse/PinterestCollectionView.h"
#include "Varnelo/detail/GifDetailViewController.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "render/Canvas.h"
#include "render/Renderer.h"
#include "services/AnimationView.h"
#include "services/VectorAnimation.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using profiletest::ProfileRoad;
using varnelo::ProfileViewController;

using ProfileScreen = ProfileRoad;

// Pixels of the view's window rectangle whose colours differ between the two frames.
int changedPixelsOver(const render::Canvas& before, const render::Canvas& after,
                      const ui::View& view) {
    // A null target converts into window coordinates, which index the window-sized canvases the
    // test draws into.
    const auto rect = view.convert(view.bounds(), nullptr);
    int changed = 0;
    // Edges are truncated to int, so a rectangle from x 10.5 to 20.5 compares columns 10 through
    // 19.
    for (int y = static_cast<int>(rect.minY()); y < static_cast<int>(rect.maxY()); ++y) {
        for (int x = static_cast<int>(rect.minX()); x < static_cast<int>(rect.maxX()); ++x)
            changed += !(before.pixel(x, y) == after.pixel(x, y));
    }
    return changed;
}

void drawWindow(ui::Window& window, render::Canvas& canvas) {
    render::Renderer renderer;
    renderer.draw(window, canvas, 1);
}

TEST_F(ProfileScreen, IsBuiltFromItsNibAndKeepsWhatTheNibShows) {
    openProfile();
    EXPECT_EQ(profile->nibName(), "ProfileViewController");
    EXPECT_EQ(profile->restorationIdentifier, "ProfileViewController");
    EXPECT_EQ(profile->navigationController(), navigation);
    const auto name = profile->profileUsername();
    const auto followers = profile->profileFollowers();
    const auto thumbnail = profile->profileThumbnail();
    ASSERT_TRUE(name && followers && thumbnail && profile->editProfileBtn() &&
                profile->animationView() && profile->collectionView());
    const auto nameText = name->text();
    const auto followersText = followers->text();
    const auto picture = thumbnail->image();

    // After a layout pass and three seconds on the clock, the texts and image must still be the
    // ones the nib set.
    layOut();
    dispatch::advance(3);
    EXPECT_EQ(name->text(), nameText);
    EXPECT_EQ(followers->text(), followersText);
    EXPECT_EQ(thumbnail->image(), picture);
}

TEST_F(ProfileScreen, GridStaysEmptyAndAsksForNothing) {
    openProfile();
    const auto grid = profile->collectionView();
    ASSERT_TRUE(grid);
    ASSERT_TRUE(grid->loadMoreDataHandler);
    ASSERT_TRUE(grid->didTapItemHandler);
    // Scrolls the grid 400 points down, where a paging grid would ask for its next page.
    grid->scrollBy({0, 400}, 4);
    layOut();
    EXPECT_TRUE(grid->data().empty());
    EXPECT_EQ(grid->numberOfItemsInSection(*grid, 0), 0);
    EXPECT_TRUE(grid->visibleCells().empty());
    EXPECT_FALSE(grid->isFetchingData());

    // Calls the load-more handler directly. With nothing to fetch, the screen must neither add
    // items nor push or present anything.
    grid->loadMoreDataHandler();
    dispatch::mainloop::drain();
    EXPECT_TRUE(grid->data().empty());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_FALSE(navigation->presentedViewController());
}

TEST_F(ProfileScreen, TheTapHandlerPushesAPlainDetailScreenWithoutTheItem) {
    openProfile();
    varnelo::Content item;
    item.id = "xT9IgG50Fb7Mi0prBC";
    item.title = "hello";
    // The handler is called directly because the grid holds no cell to tap.
    profile->collectionView()->didTapItemHandler(item);
    // One transition duration lets the push finish, so the detail is on top and has appeared.
    dispatch::advance(ui::ViewController::transitionDuration);
    dispatch::mainloop::drain();

    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    const auto detail = std::dynamic_pointer_cast<varnelo::GifDetailViewController>(
        navigation->topViewController());
    ASSERT_TRUE(detail);
    // An empty storyboard identifier shows the detail came from make(), not from the scene that
    // SetUp registered.
    EXPECT_TRUE(detail->storyboardIdentifier().empty()) << "made without the storyboard";
    EXPECT_TRUE(detail->isViewLoaded());
    // The tapped item is not passed on: the detail has neither a gif nor a player view.
    EXPECT_FALSE(detail->gif());
    EXPECT_FALSE(detail->playerView());
    EXPECT_FALSE(detail->fontsArray().empty()) << "its configuration ran";
    EXPECT_EQ(detail->appearanceState(), ui::AppearanceState::appeared);
}

TEST_F(ProfileScreen, WithoutANavigationControllerTheTapHandlerShowsNothingAnywhere) {
    // A profile that is the root of a window of its own, beside the profile road's window,
    // which is the key window.
    auto loose = ProfileViewController::make();
    const auto looseWindow = ui::Window::make();
    looseWindow->setRootViewController(loose);
    looseWindow->makeKeyAndVisible();
    looseWindow->layoutIfNeeded();
    // Opening the road's profile afterwards makes the road's window key. The loose profile stays
    // in a window that is visible but not key.
    openProfile();
    ASSERT_TRUE(window->isKeyWindow());
    ASSERT_FALSE(loose->navigationController());

    loose->collectionView()->didTapItemHandler(varnelo::Content{.id = "xT9IgG50Fb7Mi0prBC"});
    dispatch::advance(ui::ViewController::transitionDuration);
    dispatch::mainloop::drain();
    // The tap must not present, add a child, replace the root or cover the loose window, and it
    // must not reach the key window's navigation controller either.
    EXPECT_FALSE(loose->presentedViewController());
    EXPECT_TRUE(loose->children().empty());
    EXPECT_EQ(looseWindow->rootViewController(), loose);
    ASSERT_EQ(looseWindow->subviews().size(), 1u) << "nothing over the screen";
    EXPECT_EQ(looseWindow->subviews().front(), loose->view());
    EXPECT_EQ(loose->appearanceState(), ui::AppearanceState::appeared);
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "no other screen's navigation";
    EXPECT_FALSE(navigation->presentedViewController());
}

TEST_F(ProfileScreen, OnceTheScreenIsGoneItsTapHandlerPushesNothing) {
    openProfile();
    // The handler is copied out so it can still be called after the screen is released.
    const auto handler = profile->collectionView()->didTapItemHandler;
    ASSERT_TRUE(handler);
    // The navigation controller that held the profile lives on without it.
    const auto successor = ui::ViewController::make();
    // Replacing the stack without animation drops the navigation controller's hold on the profile.
    // The expired check below shows the fixture held the last reference.
    navigation->setViewControllers({successor}, false);
    dispatch::mainloop::drain();
    const std::weak_ptr<ProfileViewController> screen = profile;
    profile.reset();
    ASSERT_TRUE(screen.expired());

    // With the screen gone, the handler must leave the successor alone on the stack and still
    // appeared.
    handler(varnelo::Content{.id = "xT9IgG50Fb7Mi0prBC"});
    dispatch::advance(ui::ViewController::transitionDuration);
    dispatch::mainloop::drain();
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "nothing pushed";
    EXPECT_EQ(navigation->topViewController(), successor);
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(successor->appearanceState(), ui::AppearanceState::appeared);
}

TEST_F(ProfileScreen, HeaderAnimationRestartsFreshAfterEachLayoutPass) {
    openProfile();
    const auto header = profile->animationView();
    ASSERT_TRUE(header);
    const auto first = header->animation();
    ASSERT_TRUE(first) << "2677-ondas did not load";
    // Compared with the animation cached under the same name, to show the header holds its own
    // copy.
    EXPECT_NE(first, services::VectorAnimation::named(ProfileViewController::headerAnimationName))
        << "the header is loaded afresh, not through the shared cache";
    EXPECT_TRUE(header->isAnimationPlaying());
    EXPECT_EQ(header->loopMode, services::LoopMode::loop);

    dispatch::advance(0.5);
    EXPECT_NEAR(header->currentTime(), 0.5, 1e-9);
    // The layout pass alone must leave the playhead at 0.5. Only draining the queued work resets
    // it to 0 and puts in a new animation object.
    profile->view()->setNeedsLayout();
    window->layoutIfNeeded();
    EXPECT_NEAR(header->currentTime(), 0.5, 1e-9) << "the restart waits for a later turn";
    dispatch::mainloop::drain();
    EXPECT_EQ(header->currentTime(), 0);
    EXPECT_TRUE(header->isAnimationPlaying());
    EXPECT_NE(header->animation(), first);

    // One and a half durations pass the end of a cycle, so the header still playing shows it
    // loops.
    dispatch::advance(header->animation()->duration() * 1.5);
    EXPECT_TRUE(header->isAnimationPlaying()) << "it loops";
}

TEST_F(ProfileScreen, HeaderAnimationMovesBetweenLayoutPasses) {
    openProfile();
    const auto header = profile->animationView();
    ASSERT_TRUE(header && header->animation());
    // A header of zero size would leave no pixels to compare.
    ASSERT_GT(header->frame().width(), 0);
    ASSERT_GT(header->frame().height(), 0);
    const auto bounds = window->bounds();
    const int width = static_cast<int>(bounds.width());
    const int height = static_cast<int>(bounds.height());
    render::Canvas before(width, height);
    render::Canvas after(width, height);

    // The window is drawn at the first frame and again half a second later. More than 100 pixels
    // over the header must differ.
    drawWindow(*window, before);
    const int firstFrame = header->currentFrame();
    dispatch::advance(0.5);
    drawWindow(*window, after);

    EXPECT_NE(header->currentFrame(), firstFrame);
    EXPECT_GT(changedPixelsOver(before, after, *header), 100);
}

TEST_F(ProfileScreen, ThumbnailIsRoundedToHalfItsCurrentHeight) {
    openProfile();
    const auto thumbnail = profile->profileThumbnail();
    ASSERT_TRUE(thumbnail);
    // The nib's 80-point height gives a 40-point radius after the first layout.
    ASSERT_EQ(thumbnail->frame().height(), 80) << "the nib's thumbnail";
    EXPECT_EQ(thumbnail->layer()->cornerRadius(), 40);
    EXPECT_TRUE(thumbnail->layer()->masksToBounds());

    struct Case {
        double width;
        double height;
        double radius;
    };
    // The radius is half the height whatever the width: 120 by 60 gives 30, and 50 by 100 gives
    // 50.
    const Case cases[] = {{80, 80, 40}, {120, 60, 30}, {50, 100, 50}};
    for (const auto& each : cases) {
        SCOPED_TRACE(testing::Message() << each.width << " x " << each.height);
        thumbnail->setFrame(graphics::Rect::make(0, 0, each.width, each.height));
        // setupUI is called directly after the frame changes, then the loop is drained so any
        // queued part of it has run.
        profile->setupUI();
        dispatch::mainloop::drain();
        EXPECT_EQ(thumbnail->layer()->cornerRadius(), each.radius);
        EXPECT_TRUE(thumbnail->layer()->masksToBounds());
    }
}

} // namespace
