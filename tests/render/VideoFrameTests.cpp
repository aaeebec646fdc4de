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

// A 160 × 80 movie: its left half red, its right half green.
std::filesystem::path makeHalvesMovie() {
    const auto path = testsupport::sandbox() / "halves.mp4";
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i color=red:s=80x80:r=25 "
        "-f lavfi -i color=lime:s=80x80:r=25 -filter_complex [0][1]hstack=inputs=2 -t 1 "
        "-pix_fmt yuv420p '" +
        path.string() + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("ffmpeg failed: " + command);
    return path;
}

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
        const bool shown = dispatch::mainloop::runUntil(
            [&] {
                renderer.draw(*root, canvas, 1);
                return isRed(canvas.pixel(32, 50));
            },
            20);
        ASSERT_TRUE(shown) << "no video frame was drawn";
        EXPECT_FALSE(renderer.draw(*root, canvas, 1).isMoving) << "a paused video stands still";
        player->setRate(1);
        EXPECT_TRUE(renderer.draw(*root, canvas, 1).isMoving) << "a playing one moves";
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
    for (const double left : {0.0, 50.0}) {
        auto layer = media::PlayerLayer::make(player);
        layer->setFrame(Rect::make(left, 0, 50, 50));
        root->layer()->addSublayer(layer);
    }
    player->replaceCurrentItem(media::PlayerItem::make(foundation::Url::fileUrl(movie)));
    render::Renderer renderer;
    render::Canvas canvas(100, 100);
    const auto& arrivals = renderer.pictureArrivals();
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
    EXPECT_DOUBLE_EQ(*playing.nextChange, dispatch::clock().now() + 1.0 / 25) << "its next picture";
    player->setRate(0);
    player->seek(0.5);
    testsupport::waitUntilSettled();
    EXPECT_FALSE(drawAndSettle().nextChange);
    EXPECT_EQ(arrivals.count(), 0) << "the picture after a paused video's seek";

    player->setRate(1);
    dispatch::advance(0.1);
    drawAndSettle();
    EXPECT_EQ(arrivals.count(), 1) << "two layers' pictures, one player";
}

} // namespace
