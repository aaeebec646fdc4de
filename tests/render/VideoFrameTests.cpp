/*
 * Makes short movies with the ffmpeg command line in the test sandbox and draws media::PlayerLayer
 * frames through render::Renderer. It checks placement by video gravity, the renderer's moving and
 * next-change reports, how it counts picture arrivals, alpha blending and how many images it
 * holds. Each test adds player layers to a view tree and gives the player an item, then redraws
 * inside dispatch::mainloop::runUntil until a decoded frame shows on the canvas, since a frame
 * shows only once it has been delivered. Screen scale is set to 1 so points and canvas pixels
 * match.
 */
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "foundation/Url.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/PlayerLayer.h"
#include "render/Renderer.h"
#include "support/TestSupport.h"
#include "ui/Screen.h"
#include "ui/View.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using graphics::Color;
using graphics::Rect;

// A movie that ffmpeg makes in the sandbox from `arguments` (its inputs, filters and codec).
std::filesystem::path makeMovie(const std::string& name, const std::string& arguments) {
    // Runs ffmpeg through the shell, overwriting any earlier file with -y and cutting the movie to
    // one second with -t 1; a non-zero exit throws, so a missing or failing ffmpeg fails the test
    // instead of leaving no movie.
    const auto path = testsupport::sandbox() / name;
    const std::string command =
        "ffmpeg -nostdin -v error -y " + arguments + " -t 1 '" + path.string() + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("ffmpeg failed: " + command);
    return path;
}

// A 160 × 80 movie: its left half red, its right half green.
std::filesystem::path makeHalvesMovie() {
    // Two 80 × 80 colour sources at 25 frames a second are stacked side by side into a single 160
    // × 80 picture.
    return makeMovie("halves.mp4", "-f lavfi -i color=red:s=80x80:r=25 "
                                   "-f lavfi -i color=lime:s=80x80:r=25 "
                                   "-filter_complex [0][1]hstack=inputs=2 -pix_fmt yuv420p");
}

// A 80 × 80 movie of red at a quarter's opacity, kept as PNG pictures with their alpha.
std::filesystem::path makeSeeThroughMovie() {
    // The PNG codec keeps the alpha channel, so each frame carries the quarter opacity through
    // decoding.
    return makeMovie("see-through.mov",
                     "-f lavfi -i color=c=red@0.25:s=80x80:r=25,format=rgba -c:v png");
}

// Loose thresholds let the colours through the shifts that YUV encoding and decoding bring.
bool isRed(const Color& color) {
    return color.r > 0.8 && color.g < 0.25 && color.b < 0.25;
}
bool isGreen(const Color& color) {
    return color.g > 0.8 && color.r < 0.25 && color.b < 0.25;
}
bool isWhite(const Color& color) {
    return color.r > 0.97 && color.g > 0.97 && color.b > 0.97;
}

TEST(VideoFrames, DrawsPlayerLayersFramesByTheirGravity) {
    struct Probe {
        int x;
        int y;
        bool (*expected)(const Color&);
        const char* what;
    };
    struct Case {
        const char* name;
        media::VideoGravity gravity;
        std::vector<Probe> probes;
    };
    // The 40 × 40 holder spans pixels 30 to 69. Aspect fill scales the 160 × 80 movie to 80 × 40
    // centred on it, red over 10 to 49 and green over 50 to 89, with clipping to the holder, so
    // points at x 25 and 75 stay white. Aspect fit scales it to 40 × 20 across rows 40 to 59, red
    // over 30 to 49, leaving rows 35 and 65 white.
    const std::vector<Case> cases{
        {"aspect fill, cut to the view",
         media::VideoGravity::resizeAspectFill,
         {{32, 50, isRed, "red"},
          {67, 50, isGreen, "green"},
          {42, 32, isRed, "red"},
          {25, 50, isWhite, "white"},
          {75, 50, isWhite, "white"}}},
        {"aspect fit, letterboxed",
         media::VideoGravity::resizeAspect,
         {{32, 50, isRed, "red"},
          {67, 50, isGreen, "green"},
          {50, 35, isWhite, "white"},
          {50, 65, isWhite, "white"}}},
    };
    ui::Screen::main().setScale(1);
    const auto movie = makeHalvesMovie();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto root = ui::View::make(Rect::make(0, 0, 100, 100));
        root->setBackgroundColor(Color::white());
        auto holder = ui::View::make(Rect::make(30, 30, 40, 40));
        holder->setClipsToBounds(true);
        root->addSubview(holder);
        auto player = media::Player::make();
        auto layer = media::PlayerLayer::make(player);
        layer->setVideoGravity(test.gravity);
        layer->setFrame(holder->bounds());
        holder->layer()->addSublayer(layer);
        player->replaceCurrentItem(media::PlayerItem::make(foundation::Url::fileUrl(movie)));

        render::Renderer renderer;
        render::Canvas canvas(100, 100);
        // Redraws until the red half appears at (32, 50), giving up after the hang ceiling.
        const bool shown = dispatch::mainloop::runUntil(
            [&] {
                renderer.draw(*root, canvas, 1);
                return isRed(canvas.pixel(32, 50));
            },
            testsupport::hangCeiling);
        ASSERT_TRUE(shown) << "no video frame was drawn";
        // The report from a draw says whether anything is still changing: nothing while paused,
        // the video once its rate is 1.
        EXPECT_FALSE(renderer.draw(*root, canvas, 1).isMoving) << "a paused video stands still";
        player->setRate(1);
        EXPECT_TRUE(renderer.draw(*root, canvas, 1).isMoving) << "a playing one moves";
        // The rate goes back to 0 before the probes read the canvas left by the last draw.
        player->setRate(0);
        for (const auto& probe : test.probes) {
            const auto seen = canvas.pixel(probe.x, probe.y);
            EXPECT_TRUE(probe.expected(seen))
                << probe.x << ", " << probe.y << " is not " << probe.what << ": " << seen.r << " "
                << seen.g << " " << seen.b;
        }
    }
}

// A host draws a frame for main-queue work, but not for the pictures of playing videos, whose
// next frame shows them anyway; so the renderer counts those, once per player between frames,
// and never those of a paused video, which would otherwise not be shown.
TEST(VideoFrames, CountsThePicturesThatArriveForPlayingVideosOncePerPlayer) {
    ui::Screen::main().setScale(1);
    const auto movie = makeHalvesMovie();
    auto root = ui::View::make(Rect::make(0, 0, 100, 100));
    auto player = media::Player::make();
    // Two layers share one player, side by side across the top half of the root.
    for (const double left : {0.0, 50.0}) {
        auto layer = media::PlayerLayer::make(player);
        layer->setFrame(Rect::make(left, 0, 50, 50));
        root->layer()->addSublayer(layer);
    }
    player->replaceCurrentItem(media::PlayerItem::make(foundation::Url::fileUrl(movie)));
    render::Renderer renderer;
    render::Canvas canvas(100, 100);
    // A reference, so later reads of count see arrivals recorded by later draws.
    const auto& arrivals = renderer.pictureArrivals();
    // Waits for settling after each draw so any arrival that draw causes is counted before the
    // checks.
    const auto drawAndSettle = [&] {
        const auto report = renderer.draw(*root, canvas, 1);
        testsupport::waitUntilSettled();
        return report;
    };
    ASSERT_TRUE(dispatch::mainloop::runUntil(
        [&] {
            renderer.draw(*root, canvas, 1);
            return isRed(canvas.pixel(10, 25));
        },
        20));
    EXPECT_EQ(arrivals.count(), 0) << "the first picture of a paused video";

    // Played without time passing, it asks for no picture.
    player->setRate(1);
    const auto playing = drawAndSettle();
    ASSERT_TRUE(playing.nextChange);
    // A playing 25-frame-a-second video reports its next change one frame interval ahead, 0.04 s
    // after now.
    EXPECT_DOUBLE_EQ(*playing.nextChange, dispatch::clock().now() + 1.0 / 25) << "its next picture";
    player->setRate(0);
    // A seek while paused brings a new picture, which must neither be counted as an arrival nor
    // make the renderer report a next change.
    player->seek(0.5);
    testsupport::waitUntilSettled();
    EXPECT_FALSE(drawAndSettle().nextChange);
    EXPECT_EQ(arrivals.count(), 0) << "the picture after a paused video's seek";

    player->setRate(1);
    // Playing with 0.1 s passed brings new pictures to both layers, yet the shared player is
    // counted once.
    dispatch::advance(0.1);
    drawAndSettle();
    EXPECT_EQ(arrivals.count(), 1) << "two layers' pictures, one player";
}

// A picture with alpha is blended over what lies below: a quarter of its red over black.
// Painted as it is decoded, with straight alpha, the red would show at full strength.
TEST(VideoFrames, BlendsPicturesWithAlphaOverWhatLiesBelow) {
    ui::Screen::main().setScale(1);
    auto root = ui::View::make(Rect::make(0, 0, 40, 40));
    root->setBackgroundColor(Color::black());
    auto player = media::Player::make();
    auto layer = media::PlayerLayer::make(player);
    // Resize gravity stretches the 80 × 80 frame over the whole 40 × 40 root, so the centre pixel
    // shows the movie.
    layer->setVideoGravity(media::VideoGravity::resize);
    layer->setFrame(root->bounds());
    root->layer()->addSublayer(layer);
    player->replaceCurrentItem(
        media::PlayerItem::make(foundation::Url::fileUrl(makeSeeThroughMovie())));

    render::Renderer renderer;
    render::Canvas canvas(40, 40);
    const bool shown = dispatch::mainloop::runUntil(
        [&] {
            renderer.draw(*root, canvas, 1);
            // Red above 0.1 means a frame has been drawn; the black background alone reads 0.
            return canvas.pixel(20, 20).r > 0.1;
        },
        testsupport::hangCeiling);
    ASSERT_TRUE(shown) << "no video frame was drawn";
    const auto seen = canvas.pixel(20, 20);
    // A quarter of full red over black blends to about 0.25.
    EXPECT_NEAR(seen.r, 0.25, 0.02);
    EXPECT_NEAR(seen.g, 0, 0.01);
    EXPECT_NEAR(seen.b, 0, 0.01);
}

// Each new picture gets a surface over its own pixels; the one it replaced goes with it, so a
// playing video holds one surface however long it plays.
TEST(VideoFrames, KeepsOneSurfaceForAPlayingVideo) {
    ui::Screen::main().setScale(1);
    auto root = ui::View::make(Rect::make(0, 0, 40, 40));
    auto player = media::Player::make();
    auto layer = media::PlayerLayer::make(player);
    layer->setFrame(root->bounds());
    root->layer()->addSublayer(layer);
    auto item = media::PlayerItem::make(foundation::Url::fileUrl(makeHalvesMovie()));
    player->replaceCurrentItem(item);
    render::Renderer renderer;
    render::Canvas canvas(40, 40);
    ASSERT_TRUE(dispatch::mainloop::runUntil(
        [&] {
            renderer.draw(*root, canvas, 1);
            return item->frame().has_value();
        },
        20));

    player->play();
    // Frame times seen so far; each step waits until the item's frame time differs from the last
    // one recorded.
    std::vector<double> shown{item->frame()->time};
    for (int step = 0; step < 4; ++step) {
        // Each step moves the test clock 0.2 s, several 0.04 s frame intervals, so a later picture
        // is due.
        dispatch::advance(0.2);
        ASSERT_TRUE(dispatch::mainloop::runUntil(
            [&] {
                renderer.draw(*root, canvas, 1);
                return item->frame()->time != shown.back();
            },
            20));
        shown.push_back(item->frame()->time);
        renderer.draw(*root, canvas, 1);
        // After each new picture the renderer still holds exactly one image.
        EXPECT_EQ(renderer.images().size(), 1u) << "after the picture at " << shown.back() << " s";
    }
}

} // namespace
