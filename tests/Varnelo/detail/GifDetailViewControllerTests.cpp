/*
 * Tests of the detail screen driven through the DetailScreen fixture. They cover what loading logs
 * and shows before and after the queued configuration, and how the player is sized from the
 * original rendition's width and height. They cover the reveal once the video is in, whether
 * downloaded, streamed after a failed download or arriving after the screen closed. They also
 * cover the overlay and double tap that playback adds, closing by drag or button, and the options
 * segue. Time is driven by dispatch::advance and the main loop drained, so transitions, animations
 * and queued work finish before each check. Weak pointers show that the screen, its player view
 * and its player are freed once dismissed.
 */
#include "DetailFixture.h"
#include "Varnelo/detail/GifOptionsViewController.h"
#include "Varnelo/media/CacheManager.h"
#include "catalogue/Fault.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "graphics/Image.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/TapGestureRecognizer.h"

#include <algorithm>
#include <filesystem>

namespace detailtest {
namespace {

using varnelo::Content;
using varnelo::GifDetailViewController;
using varnelo::GifOptionsViewController;

// Counts the view's tap recognisers that need two taps, so tests can tell that playback adds
// exactly one and a repeated start adds no other.
int doubleTapRecognizers(const ui::View& view) {
    const auto& all = view.gestureRecognizers();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [](const auto& recognizer) {
        auto tap = std::dynamic_pointer_cast<ui::TapGestureRecognizer>(recognizer);
        return tap && tap->numberOfTapsRequired == 2;
    }));
}

// The timing of the animation running on the view's layer under the key, or nothing when none
// runs; tests compare it with values built by timed.
std::optional<ui::AnimationTiming> timing(const ui::View& view, const std::string& key) {
    const auto animation = view.layer()->animation(key);
    return animation ? std::optional(animation->timing) : std::nullopt;
}

// The delay defaults to zero, so timed(d) matches an animation that starts at once.
ui::AnimationTiming timed(double duration, double delay = 0) {
    ui::AnimationTiming result;
    result.duration = duration;
    result.delay = delay;
    return result;
}

// Where the media cache keeps the item's original MP4.
std::filesystem::path cachedOriginal(const Content& gif) {
    // The cache is keyed by the item's id and its original MP4 URL; the optionals on the way to
    // that URL are dereferenced directly, so the item must carry an original MP4.
    return varnelo::CacheManager::shared()
        .fileUrl(gif.id.value_or(""), *gif.images->original->mp4)
        ->path();
}

class DetailScreenTest : public DetailScreen {
protected:
    void close(const std::shared_ptr<GifDetailViewController>& detail) {
        // Dismissed without animation and then drained, so the next case starts with nothing
        // presented.
        detail->dismiss(false);
        dispatch::mainloop::drain();
    }
};

// ---- Loading ------------------------------------------------------------------------------

TEST_F(DetailScreenTest, LoadLogsTheOpeningBeforeTheQueuedConfiguration) {
    // Each case builds, loads and presents its own screen; event counts are taken relative to the
    // count before the screen is made, so earlier cases do not matter.
    const struct {
        const char* name;
        std::optional<Content> gif;
        std::string loggedTitle;
    } cases[] = {
        {"titled", item("1", "A title"), "A title"},
        {"untitled", item("2"), "undefined"},
        {"no item", std::nullopt, "undefined"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const size_t eventsBefore = newEvents().size();
        auto detail = makeDetail(each.gif);
        (void)detail->view();
        const auto player = detail->playerView();
        const auto label = detail->gifTitleLabel();
        ASSERT_TRUE(player && label);

        // After loading alone, the player is transparent, the delete zone hidden and the favourite
        // button shows its "love" image. Exactly one opened event is logged, carrying the title or
        // "undefined" when there is none. The title label and font list stay empty until the
        // configuration runs.
        EXPECT_EQ(player->alpha(), 0);
        EXPECT_TRUE(detail->deleteView()->isHidden());
        EXPECT_EQ(detail->favoriteButton()->image(ui::ControlState::normal),
                  graphics::Image::named("love"));
        const auto events = newEvents();
        ASSERT_EQ(events.size(), eventsBefore + 1);
        EXPECT_EQ(events.back().name, GifDetailViewController::openedEvent);
        EXPECT_EQ(events.back().parameters,
                  (std::map<std::string, std::string>{{"gif_title", each.loggedTitle}}));
        EXPECT_EQ(label->text().value_or(""), "");
        EXPECT_TRUE(detail->fontsArray().empty());

        // Presenting runs the queued configuration: the font list fills, the label takes the
        // title, and no second event is logged.
        present(detail);
        EXPECT_EQ(detail->fontsArray(), ui::Font::familyNames());
        EXPECT_FALSE(detail->fontsArray().empty());
        EXPECT_EQ(label->text(), each.gif ? each.gif->title : std::nullopt);
        EXPECT_EQ(newEvents().size(), eventsBefore + 1);
        // Without an item nothing loads: the indicator keeps spinning, and the player stays
        // transparent with no item.
        if (!each.gif) {
            testsupport::waitUntilSettled();
            EXPECT_TRUE(detail->loadingIndicator()->isAnimating());
            EXPECT_EQ(player->alpha(), 0);
            EXPECT_FALSE(player->player()->currentItem());
        }
        close(detail);
    }
}

TEST_F(DetailScreenTest, APlainScreenLoadsAndConfiguresWithoutOutlets) {
    for (const auto& gif : {std::optional<Content>(), std::optional(catalogueItem())}) {
        SCOPED_TRACE(gif ? "with an item" : "without an item");
        // Built by make rather than makeDetail, so it loads without the outlets the other tests
        // use, and is presented animated through the fixture's presenter.
        auto detail = GifDetailViewController::make();
        detail->setGif(gif);
        detail->modalPresentationStyle = ui::ModalPresentationStyle::overFullScreen;
        int toggles = 0;
        detail->favoriteButtonHandler = [&] { ++toggles; };
        presenter->present(detail, true);
        dispatch::advance(ui::ViewController::transitionDuration);
        testsupport::waitUntilSettled();
        EXPECT_EQ(presented(), detail);
        EXPECT_EQ(detail->fontsArray(), ui::Font::familyNames());
        EXPECT_EQ(newEvents().back().name, GifDetailViewController::openedEvent);

        // Without a button the toggle still stores, reports and calls back; without an item it
        // does nothing at all.
        const size_t eventsBefore = newEvents().size();
        detail->toggleFavorite();
        // The favourite is set only when there is an item; in that case the handler is called once
        // and one favorited event carries the title.
        EXPECT_EQ(detail->isFavorite(), gif.has_value());
        EXPECT_EQ(toggles, gif ? 1 : 0);
        const auto events = newEvents();
        ASSERT_EQ(events.size(), eventsBefore + (gif ? 1 : 0));
        if (gif) {
            EXPECT_EQ(events.back(),
                      (services::AnalyticsEvent{GifDetailViewController::favoritedEvent,
                                                {{"gif_title", *gif->title}}}));
        }
        close(detail);
    }
}

// ---- Size ---------------------------------------------------------------------------------

TEST_F(DetailScreenTest, SizesThePlayerFromTheOriginalRendition) {
    // Every case lays the player out 390 points wide; a case expecting that same height expects
    // the laid-out size to be kept.
    constexpr double laidOut = 390;
    const auto phone = ui::UserInterfaceIdiom::phone;
    const auto pad = ui::UserInterfaceIdiom::pad;
    const struct {
        const char* name;
        Content gif;
        ui::UserInterfaceIdiom idiom;
        double height;
    } cases[] = {
        {"wide", sizedItem("270", "480"), phone, 297},
        {"wide and large", sizedItem("500", "800"), phone, 325},
        {"tall: as wide as the player", sizedItem("480", "270"), phone, 429},
        {"square", sizedItem("480", "480"), phone, 429},
        {"wide on a pad", sizedItem("270", "480"), pad, 378},
        {"largest readable width", sizedItem("270", "100000"), phone, 297},
        {"empty height", sizedItem("", "480"), phone, laidOut},
        {"unit after the height", sizedItem("270px", "480"), phone, laidOut},
        {"blank before the height", sizedItem(" 270", "480"), phone, laidOut},
        {"letters", sizedItem("abc", "480"), phone, laidOut},
        {"letters in the width", sizedItem("270", "abc"), phone, laidOut},
        {"no height", sizedItem(std::nullopt, "480"), phone, laidOut},
        {"zero height", sizedItem("0", "480"), phone, laidOut},
        {"zero height and no width", sizedItem("0", std::nullopt), phone, laidOut},
        // A zero or absent width is never more than the height: the player's width is the base.
        {"zero width", sizedItem("270", "0"), phone, 429},
        {"no width", sizedItem("270", std::nullopt), phone, 429},
        {"zero width on a pad", sizedItem("270", "0"), pad, 546},
        {"out of range", sizedItem("1e400", "480"), phone, laidOut},
        {"infinite", sizedItem("inf", "480"), phone, laidOut},
        {"not a number", sizedItem("nan", "480"), phone, laidOut},
        {"negative", sizedItem("-270", "480"), phone, laidOut},
        {"too large", sizedItem("270", "100001"), phone, laidOut},
        {"no images", item("bare", "bare"), phone, laidOut},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // The idiom is set on the shared device before the screen is made, so the sizing sees the
        // case's idiom.
        ui::Device::current().setUserInterfaceIdiom(each.idiom);
        auto detail = makeDetail(each.gif);
        // Checked while the presentation is under way: a resize runs as a bounds animation lasting
        // sizeAnimationDuration, and keeping the laid-out size runs none.
        beginPresenting(detail);
        const auto player = detail->playerView();
        ASSERT_TRUE(player);
        if (each.height == laidOut)
            EXPECT_FALSE(timing(*player, "bounds"));
        else
            EXPECT_EQ(timing(*player, "bounds"),
                      timed(GifDetailViewController::sizeAnimationDuration));
        // Advancing past the transition lets the constraints and frame settle before they are
        // read.
        dispatch::advance(ui::ViewController::transitionDuration);
        dispatch::mainloop::drain();
        EXPECT_DOUBLE_EQ(detail->videoPlayerHeigthConstraint()->constant(), each.height);
        EXPECT_DOUBLE_EQ(detail->videoPlayerWidthConstraint()->constant(), laidOut);
        EXPECT_DOUBLE_EQ(player->frame().height(), each.height);
        EXPECT_DOUBLE_EQ(player->frame().width(), laidOut);
        close(detail);
    }
}

// ---- Reveal and playback ------------------------------------------------------------------

TEST_F(DetailScreenTest, RevealsTheTitleAndThePlayerOnceTheVideoIsIn) {
    const Content gif = catalogueItem();
    auto detail = open(gif);
    const auto indicator = detail->loadingIndicator();
    const auto player = detail->playerView();
    const auto label = detail->gifTitleLabel();
    // Waits until the loading indicator stops, which happens with the reveal.
    ASSERT_TRUE(dispatch::mainloop::runUntil([&] { return !indicator->isAnimating(); }));

    EXPECT_EQ(label->text(), gif.title);
    EXPECT_EQ(detail->gifLabelBottomConstraint()->constant(), 18);
    EXPECT_TRUE(player->player()->currentItem());
    // The title fades in over 0.4 s after 0.2 s and the player over 0.65 s after 0.23 s, while
    // both alphas already hold their final value of 1.
    EXPECT_EQ(timing(*label, "opacity"), timed(0.4, 0.2));
    EXPECT_EQ(timing(*player, "opacity"), timed(0.65, 0.23));
    EXPECT_EQ(label->alpha(), 1);
    EXPECT_EQ(player->alpha(), 1);
    // One second passes the end of the player's fade at 0.23 + 0.65 = 0.88 s, so its animation is
    // gone.
    dispatch::advance(1);
    dispatch::mainloop::drain();
    EXPECT_FALSE(timing(*player, "opacity"));
}

TEST_F(DetailScreenTest, PlaybackAddsOneOverlayUnderTheDeleteZoneAndOneDoubleTap) {
    auto detail = open(catalogueItem());
    const auto player = detail->playerView();
    ASSERT_TRUE(waitForPlayback(*detail));

    const auto overlay = detail->overlayView();
    // The overlay covers the root view's frame in black at 60% alpha and starts invisible.
    EXPECT_EQ(overlay->frame(), detail->view()->frame());
    EXPECT_EQ(overlay->backgroundColor(), graphics::Color::black().withAlphaComponent(0.6));
    EXPECT_EQ(overlay->alpha(), 0);
    // The player's last two subviews are the overlay and then the delete zone, which keeps the
    // zone above the overlay.
    const auto& subviews = player->subviews();
    ASSERT_GE(subviews.size(), 2u);
    EXPECT_EQ(subviews.back(), detail->deleteView());
    EXPECT_TRUE(subviews.back()->isHidden());
    EXPECT_EQ(subviews[subviews.size() - 2], overlay);
    EXPECT_EQ(doubleTapRecognizers(*player), 1);

    // A second start reuses the overlay and adds neither another copy of it nor a second double
    // tap.
    detail->playerViewDidStartPlaying(*player);
    EXPECT_EQ(detail->overlayView(), overlay);
    EXPECT_EQ(std::count(subviews.begin(), subviews.end(), overlay), 1);
    EXPECT_EQ(doubleTapRecognizers(*player), 1);
}

TEST_F(DetailScreenTest, WithoutPlaybackThereIsNoOverlayNorDoubleTap) {
    auto detail = open(sizedItem("270", "480"));
    // This item never reaches playback here: the indicator keeps spinning, and neither the overlay
    // nor the double tap is added.
    testsupport::waitUntilSettled();
    EXPECT_FALSE(detail->overlayView());
    EXPECT_EQ(doubleTapRecognizers(*detail->playerView()), 0);
    EXPECT_TRUE(detail->loadingIndicator()->isAnimating());
}

TEST_F(DetailScreenTest, AfterAFailedDownloadTheStreamedVideoIsRevealed) {
    const Content gif = catalogueItem();
    // The first media request fails with status 500.
    server.failNext(1, catalogue::Fault::httpStatus(500, catalogue::Fault::Target::media));
    auto detail = open(gif);
    ASSERT_TRUE(waitForPlayback(*detail));

    const auto player = detail->playerView();
    const auto playing = player->player()->currentItem();
    ASSERT_TRUE(playing);
    // The player streams the original MP4 from its URL, nothing is cached, and the reveal runs
    // with the same state and timing as after a download.
    EXPECT_EQ(playing->asset()->url().absoluteString(), *gif.images->original->mp4);
    EXPECT_FALSE(std::filesystem::exists(cachedOriginal(gif)));
    EXPECT_FALSE(detail->loadingIndicator()->isAnimating());
    EXPECT_EQ(detail->gifLabelBottomConstraint()->constant(), 18);
    EXPECT_EQ(detail->gifTitleLabel()->alpha(), 1);
    EXPECT_EQ(player->alpha(), 1);
    EXPECT_EQ(timing(*player, "opacity"), timed(0.65, 0.23));
}

TEST_F(DetailScreenTest, AScreenClosedBeforeItsMediaArrivesIsRevealedThenLetGo) {
    const Content gif = catalogueItem();
    // The first media response is held back a second, long enough to close the screen while the
    // indicator still spins.
    server.failNext(1, catalogue::Fault::delay(1.0, catalogue::Fault::Target::media));
    std::weak_ptr<GifDetailViewController> weakDetail;
    std::weak_ptr<varnelo::GifPlayerView> weakPlayerView;
    std::weak_ptr<media::Player> weakPlayer;
    // Held strongly, so its state can still be read once the screen is freed.
    std::shared_ptr<ui::ActivityIndicatorView> indicator;
    {
        auto detail = open(gif);
        indicator = detail->loadingIndicator();
        ASSERT_TRUE(indicator->isAnimating()) << "the media came early";
        weakDetail = detail;
        weakPlayerView = detail->playerView();
        weakPlayer = detail->playerView()->player();
        close(detail);
    }
    EXPECT_FALSE(presented());
    EXPECT_FALSE(weakDetail.expired()) << "the pending play holds the screen";

    // Runs until the screen is freed; by then the delayed media has arrived and the reveal has
    // run, as the stopped indicator and the cached file show.
    ASSERT_TRUE(dispatch::mainloop::runUntil([&] { return weakDetail.expired(); }));
    EXPECT_FALSE(indicator->isAnimating()) << "the media arrived and the reveal ran";
    EXPECT_TRUE(std::filesystem::exists(cachedOriginal(gif)));
    testsupport::waitUntilSettled();
    // The player view and player are freed as well, the screen stays closed, and the opened event
    // was logged once.
    EXPECT_TRUE(weakPlayerView.expired());
    EXPECT_TRUE(weakPlayer.expired()) << "nothing plays for a closed screen";
    EXPECT_FALSE(presented());
    const auto events = newEvents();
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const auto& event) {
                                return event.name == GifDetailViewController::openedEvent;
                            }),
              1);
}

TEST_F(DetailScreenTest, DoubleTapTogglesTheFavouriteUnlessTyping) {
    auto detail = open(catalogueItem());
    ASSERT_TRUE(waitForPlayback(*detail));
    const auto player = detail->playerView();
    // Each double tap goes through the driver; time then advances by the tap interval and the loop
    // drains, so the gesture is settled before checking.
    const auto doubleTap = [&](const ui::View& target) {
        EXPECT_TRUE(driver->tap(target, 2)) << driver->dump();
        dispatch::advance(ui::TapGestureRecognizer::maximumTapInterval);
        dispatch::mainloop::drain();
    };

    // Typing a new text; the double tap lands on it, over the player.
    const auto text = tapAddText(*detail);
    ASSERT_TRUE(text && detail->isTyping());
    doubleTap(*text);
    // A double tap on the text while typing leaves the favourite unset and the handler uncalled.
    EXPECT_FALSE(detail->isFavorite());
    EXPECT_EQ(handlerCalls, 0);

    // Tapping the overlay ends typing; removing the text lets the next double tap land on the
    // player, which toggles the favourite once.
    tapOverlay(*detail);
    ASSERT_FALSE(detail->isTyping());
    text->removeFromSuperview();
    doubleTap(*player);
    EXPECT_TRUE(detail->isFavorite());
    EXPECT_EQ(handlerCalls, 1);
}

// ---- Leaving ------------------------------------------------------------------------------

class DragDown : public DetailScreenTest {
protected:
    // Opens a screen with a sized item for each test, unless the base SetUp failed fatally.
    void SetUp() override {
        DetailScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        detail = open(sizedItem("270", "480"));
        root = detail->view();
    }

    // Puts a finger down and moves it past the pan's hysteresis; answers where the drag began.
    graphics::Point begin() {
        driver->touchDown({start});
        // Moving twice the hysteresis makes the pan begin; the point the screen recorded as the
        // drag's start is returned, and later moves are measured from it.
        driver->touchMove({{start.x, start.y + 2 * ui::PanGestureRecognizer::hysteresis}});
        return detail->initialTouchPoint();
    }
    // Moves the finger offset points below the given point, keeping its x.
    void moveTo(graphics::Point began, double offset) {
        driver->touchMove({{began.x, began.y + offset}});
    }
    void release() {
        // Lifts the finger, then lets any dismissal or snap-back finish.
        driver->touchUp();
        dispatch::advance(ui::ViewController::transitionDuration);
        dispatch::mainloop::drain();
    }

    const graphics::Point start{195, 300};
    std::shared_ptr<GifDetailViewController> detail;
    std::shared_ptr<ui::View> root;
};

TEST_F(DragDown, ItsRecogniserWorksTogetherWithEveryOtherAndWaitsForNone) {
    std::shared_ptr<ui::PanGestureRecognizer> dragDown;
    // The last pan recogniser on the root view is taken as the drag-down's.
    for (const auto& recognizer : root->gestureRecognizers())
        if (auto pan = std::dynamic_pointer_cast<ui::PanGestureRecognizer>(recognizer))
            dragDown = pan;
    ASSERT_TRUE(dragDown);
    const auto delegate = dragDown->delegate.lock();
    // Its delegate is the screen, which lets it recognise alongside any other recogniser without
    // waiting for one or being waited for.
    ASSERT_EQ(delegate, std::static_pointer_cast<ui::GestureRecognizerDelegate>(detail));
    const auto other = ui::TapGestureRecognizer::make();
    EXPECT_TRUE(delegate->shouldRecognizeSimultaneously(*dragDown, *other));
    EXPECT_FALSE(delegate->shouldRequireFailureOf(*dragDown, *other));
    EXPECT_FALSE(delegate->shouldBeRequiredToFailBy(*dragDown, *other));
}

TEST_F(DragDown, ClosesOnlyPastTheDistance) {
    enum class Lift { touchUp, cancel };
    const struct {
        const char* name;
        double offset;
        Lift lift;
        bool dismissed;
    } cases[] = {
        {"short", 40, Lift::touchUp, false},
        {"exactly the distance", 100, Lift::touchUp, false},
        {"just past", 100.5, Lift::touchUp, true},
        {"far", 300, Lift::touchUp, true},
        // A cancelled drag ends as a released one.
        {"short, cancelled", 40, Lift::cancel, false},
        {"far, cancelled", 300, Lift::cancel, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // A case that closed the screen leaves nothing presented, so the next case opens a new
        // one.
        if (!presented()) {
            detail = open(sizedItem("270", "480"));
            root = detail->view();
        }
        const auto began = begin();
        moveTo(began, each.offset);
        // The root view follows the finger, its top sitting at the offset.
        EXPECT_DOUBLE_EQ(root->frame().minY(), each.offset);
        if (each.lift == Lift::cancel)
            driver->cancelTouches();
        else
            driver->touchUp();
        if (!each.dismissed) {
            // A drag that does not close puts the root back at the top with a position animation
            // lasting dragAnimationDuration.
            EXPECT_EQ(root->frame().minY(), 0);
            EXPECT_EQ(timing(*root, "position"),
                      timed(GifDetailViewController::dragAnimationDuration));
        }
        dispatch::advance(ui::ViewController::transitionDuration);
        dispatch::mainloop::drain();
        EXPECT_EQ(presented() == nullptr, each.dismissed);
    }
}

TEST_F(DragDown, MovingAboveTheStartKeepsTheLastDownwardPlace) {
    // Upward moves are ignored: the root stays at the last downward offset of 50, and the release
    // returns it to the top without closing.
    const auto began = begin();
    moveTo(began, 50);
    moveTo(began, -20);
    EXPECT_EQ(root->frame().minY(), 50);
    release();
    EXPECT_EQ(root->frame().minY(), 0);
    EXPECT_EQ(presented(), detail);
}

TEST_F(DragDown, DoesNothingWhileTextIsMovedOrEdited) {
    // "moved" ends typing and then drags from the text; "edited" drags while still typing.
    for (const bool typing : {false, true}) {
        SCOPED_TRACE(typing ? "edited" : "moved");
        const auto text = tapAddText(*detail);
        ASSERT_TRUE(text);
        if (!typing) {
            tapOverlay(*detail);
            // The drag starts on the text, and moves it.
            text->setCenter(detail->playerView()->convertFromWindow(start));
        }
        // The drag-down records no start for this drag: the finger goes on from its own.
        begin();
        ASSERT_TRUE(typing ? detail->isTyping() : detail->isMoving());
        // Measured from start, since the screen recorded no start of its own for this drag.
        moveTo(start, 200);
        EXPECT_EQ(root->frame().minY(), 0);
        release();
        EXPECT_EQ(root->frame().minY(), 0);
        EXPECT_EQ(presented(), detail);
        // Typing is ended, so the next iteration starts with neither typing nor moving.
        if (typing)
            tapOverlay(*detail);
        ASSERT_FALSE(detail->isTyping() || detail->isMoving());
        text->removeFromSuperview();
    }
}

TEST_F(DragDown, ADragThatBeganWhileMovingNeverCloses) {
    // A drag on a text: the text's recogniser, nearer the finger, moves the text before the
    // drag-down hears of the drag, and ends the moving before the drag-down hears of the lift.
    const auto text = tapAddText(*detail);
    ASSERT_TRUE(text);
    tapOverlay(*detail);
    text->setCenter(detail->playerView()->convertFromWindow(start));
    begin();
    ASSERT_TRUE(detail->isMoving());
    moveTo(start, 200);
    EXPECT_EQ(root->frame().minY(), 0);
    release();
    EXPECT_FALSE(detail->isMoving());
    EXPECT_EQ(presented(), detail);
    text->removeFromSuperview();

    // The next drag is accepted again.
    moveTo(begin(), 200);
    release();
    // The drag of 200 points, past the 100-point distance, closes the screen.
    EXPECT_FALSE(presented());
}

TEST_F(DetailScreenTest, TheCloseButtonDismissesAndReleasesTheScreenAndItsPlayer) {
    std::weak_ptr<GifDetailViewController> weakDetail;
    std::weak_ptr<varnelo::GifPlayerView> weakPlayerView;
    std::weak_ptr<media::Player> weakPlayer;
    {
        auto detail = open(catalogueItem());
        ASSERT_TRUE(waitForPlayback(*detail));
        weakDetail = detail;
        weakPlayerView = detail->playerView();
        weakPlayer = detail->playerView()->player();
        // Finds the control in the root view that sends the dismiss action and taps it; the
        // dismissal is animated, so the screen is still presented right after.
        const auto close = controlSending(*detail->view(), GifDetailViewController::dismissAction);
        ASSERT_TRUE(close);
        EXPECT_TRUE(driver->tap(*close));
        EXPECT_EQ(presented(), detail) << "the dismissal is animated";
    }
    // Once the transition time passes and the loop settles, the screen, its player view and its
    // player are all freed, the only strong pointer having gone with the block.
    dispatch::advance(ui::ViewController::transitionDuration);
    testsupport::waitUntilSettled();
    EXPECT_FALSE(presented());
    EXPECT_TRUE(weakDetail.expired());
    EXPECT_TRUE(weakPlayerView.expired());
    EXPECT_TRUE(weakPlayer.expired());
}

// ---- Options ------------------------------------------------------------------------------

class OptionsSegue : public DetailScreenTest {
protected:
    // Taps the control sending "showOptions:", lets the transition finish, and answers the
    // presented controller if it is the options screen, else null.
    std::shared_ptr<GifOptionsViewController>
    tapOptions(const std::shared_ptr<GifDetailViewController>& detail) {
        const auto options = controlSending(*detail->view(), "showOptions:");
        EXPECT_TRUE(options && driver->tap(*options));
        dispatch::advance(ui::ViewController::transitionDuration);
        dispatch::mainloop::drain();
        return std::dynamic_pointer_cast<GifOptionsViewController>(
            detail->presentedViewController());
    }
};

TEST_F(OptionsSegue, HandsOverTheItemAndThePlayingAsset) {
    const Content gif = catalogueItem();
    auto detail = open(gif);
    ASSERT_TRUE(waitForPlayback(*detail));
    const auto sheet = tapOptions(detail);
    ASSERT_TRUE(sheet);
    // The sheet gets the item and the very asset of the player's current item.
    EXPECT_EQ(sheet->gif(), gif);
    const auto playing = detail->playerView()->player()->currentItem();
    ASSERT_TRUE(playing);
    EXPECT_EQ(sheet->asset(), playing->asset());
    EXPECT_TRUE(sheet->asset());

    // The sheet's exit button dismisses it, leaving the detail screen presented.
    EXPECT_TRUE(driver->tap(*sheet->exitButton()));
    dispatch::advance(ui::ViewController::transitionDuration);
    dispatch::mainloop::drain();
    EXPECT_FALSE(detail->presentedViewController());
    EXPECT_EQ(presented(), detail);
}

TEST_F(OptionsSegue, BeforeThePlayerHasAnItemHandsOverNoAsset) {
    const Content gif = sizedItem("270", "480");
    auto detail = open(gif);
    // Before playback the player has no item, so the sheet gets the item but no asset.
    const auto sheet = tapOptions(detail);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->gif(), gif);
    EXPECT_FALSE(sheet->asset());
}

TEST_F(OptionsSegue, AnotherDestinationGetsNothing) {
    auto detail = open(sizedItem("270", "480"));
    // A segue to another destination still presents a controller, but that controller is not the
    // options screen.
    detail->performSegue(plainSegue, nullptr);
    dispatch::advance(ui::ViewController::transitionDuration);
    dispatch::mainloop::drain();
    const auto shown = detail->presentedViewController();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(std::dynamic_pointer_cast<GifOptionsViewController>(shown));
    EXPECT_EQ(shown->storyboardIdentifier(), "Plain");
}

} // namespace
} // namespace detailtest
