/*
 * Tests the layer that turns a player's current item into pictures sized for its frame. It covers
 * readiness for display, fitting by video gravity at the screen's scale, following the player's
 * time, and drawing nothing without bounds or an item. Each test owns a player and a layer built
 * on it. play swaps in a new item and returns it, and picture polls until the layer has decoded
 * one. Pixel checks use a banded video whose red and blue edges show whether a gravity crops the
 * sides.
 */
#include "MediaTestSupport.h"
#include "dispatch/Clock.h"
#include "media/Player.h"
#include "media/PlayerLayer.h"
#include "ui/Screen.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using media::PlayerItem;
using media::PlayerLayer;
using media::VideoGravity;
using Status = media::PlayerItemStatus;

// A 320×240 video: a red band on the left tenth, a blue one on the right tenth, green between.
std::filesystem::path makeBandedVideo() {
    // The three inputs stacked side by side give 32 + 256 + 32 = 320 pixels, so each outer band is
    // a tenth of the width.
    return mediatest::runFfmpeg(
        "bands.mp4", "-f lavfi -i color=red:s=32x240:r=25 -f lavfi -i color=green:s=256x240:r=25 "
                     "-f lavfi -i color=blue:s=32x240:r=25 "
                     "-filter_complex [0][1][2]hstack=inputs=3 -t 2 -pix_fmt yuv420p {out}");
}

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

Rgb pixel(const media::VideoPicture& picture, int x, int y) {
    // Indexes RGBA bytes packed at width × 4 per row with no padding. For example, x 0 and y 120
    // at width 300 give offset 144000.
    const auto offset = (static_cast<size_t>(y) * picture.pixelWidth() + x) * 4;
    const auto rgba = mediatest::rgba(picture);
    return {rgba[offset], rgba[offset + 1], rgba[offset + 2]};
}

bool isMostlyRed(Rgb colour) {
    // Thresholds rather than exact values allow for colour drift from YUV compression and scaling.
    return colour.red > 150 && colour.green < 100;
}

class PlayerLayerTest : public ::testing::Test {
protected:
    std::shared_ptr<PlayerItem> play(const std::filesystem::path& file) {
        auto item = PlayerItem::make(mediatest::fileUrl(file));
        player->replaceCurrentItem(item);
        return item;
    }

    // The picture once one has been decoded for the layer.
    std::optional<PlayerLayer::Picture> picture() {
        std::optional<PlayerLayer::Picture> made;
        // The result of waitUntil is ignored here; callers check the returned optional instead.
        mediatest::waitUntil([&] {
            made = layer->currentPicture();
            return made.has_value();
        });
        return made;
    }

    std::shared_ptr<media::Player> player = media::Player::make();
    std::shared_ptr<PlayerLayer> layer = PlayerLayer::make(player);
};

TEST_F(PlayerLayerTest, IsReadyForDisplayOnlyWhileTheCurrentItemHasItsFirstFrame) {
    std::vector<bool> reported;
    // Only new values are recorded, and a missing value counts as false.
    auto observation = layer->observeReadyForDisplay(
        foundation::ObservingOptions::newValue,
        [&](const auto& change) { reported.push_back(change.newValue.value_or(false)); });
    const auto clip = mediatest::makeTestPattern("clip.mp4");

    auto first = play(clip);
    EXPECT_FALSE(layer->isReadyForDisplay()) << "not while the item loads";
    ASSERT_TRUE(mediatest::waitUntil([&] { return layer->isReadyForDisplay(); }));
    EXPECT_FALSE(first->frame()) << "nothing is drawn, so no picture beyond the first is made";

    // Playing the same file again still makes a new item, so readiness drops and then rises again.
    play(clip);
    EXPECT_FALSE(layer->isReadyForDisplay());
    ASSERT_TRUE(mediatest::waitUntil([&] { return layer->isReadyForDisplay(); }));

    auto broken = play(mediatest::makeTextFile("note.mp4"));
    ASSERT_TRUE(mediatest::waitUntil([&] { return broken->status() == Status::failed; }));
    EXPECT_FALSE(layer->isReadyForDisplay());
    EXPECT_FALSE(layer->currentPicture());

    // The first play reports no false because readiness was already false. The second play and the
    // broken item each turn readiness off.
    EXPECT_EQ(reported, (std::vector<bool>{true, false, true, false}));
}

TEST_F(PlayerLayerTest, FitsThePictureToTheLayerByGravity) {
    struct Case {
        const char* name;
        VideoGravity gravity;
        graphics::Rect expectedRect;
        int expectedWidth;
        int expectedHeight;
        bool redAtTheLeftEdge;
    };
    // A 100-point square at the screen's scale 3; the video is 320×240 pixels.
    const Case cases[] = {
        {"stretched, each axis capped at the video's pixels", VideoGravity::resize,
         graphics::Rect::make(0, 0, 100, 100), 300, 240, true},
        {"fitted and centred", VideoGravity::resizeAspect, graphics::Rect::make(0, 12.5, 100, 75),
         300, 225, true},
        // Covering takes 133⅓ points of width at 2.4 pixels per point (the video's own); the
        // middle 100 points keep neither outer band.
        {"covering, cut to the bounds", VideoGravity::resizeAspectFill,
         graphics::Rect::make(0, 0, 100, 100), 240, 240, false},
    };
    // At scale 3, 100 points are 300 pixels. Resize gives 300 pixels wide but only the video's 240
    // rows. Fitting a 4:3 video gives 100 × 75 points, or 300 × 225 pixels, placed (100 − 75) / 2
    // = 12.5 points down.
    ui::Screen::main().setScale(3);
    layer->setFrame(graphics::Rect::make(0, 0, 100, 100));
    play(makeBandedVideo());
    ASSERT_TRUE(mediatest::waitUntil([&] { return layer->isReadyForDisplay(); }));

    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        layer->setVideoGravity(testCase.gravity);
        std::optional<PlayerLayer::Picture> made;
        // Polling waits for the size that matches the new gravity, since a picture made for the
        // previous gravity may still be current.
        ASSERT_TRUE(mediatest::waitUntil([&] {
            made = layer->currentPicture();
            return made && made->image->pixelWidth() == testCase.expectedWidth &&
                   made->image->pixelHeight() == testCase.expectedHeight;
        }));
        EXPECT_EQ(made->rect, testCase.expectedRect);
        const int middleRow = made->image->pixelHeight() / 2;
        EXPECT_EQ(isMostlyRed(pixel(*made->image, 0, middleRow)), testCase.redAtTheLeftEdge);
        // The middle column is green in every case, whatever happens to the edges.
        EXPECT_GT(pixel(*made->image, made->image->pixelWidth() / 2, middleRow).green, 100);
    }
    // The whole covering video reaches past the bounds.
    const auto covering = layer->videoRect();
    // The covering video is 400/3 points wide, centred on 100, so it starts at (100 − 400/3) / 2 =
    // −50/3.
    EXPECT_NEAR(covering.minX(), -50.0 / 3, 1e-9);
    EXPECT_NEAR(covering.width(), 400.0 / 3, 1e-9);
    EXPECT_NEAR(covering.height(), 100, 1e-9);
}

TEST_F(PlayerLayerTest, ShowsThePictureAtThePlayersCurrentTime) {
    layer->setFrame(graphics::Rect::make(0, 0, 32, 24));
    play(mediatest::makeTestPattern("clip.mp4"));
    int newFrames = 0;
    // onNewFrame counts pictures; at least two are expected, the one at the start and one after
    // playing.
    layer->onNewFrame = [&] { ++newFrames; };
    const auto atStart = picture();
    ASSERT_TRUE(atStart);

    player->play();
    dispatch::advance(1.0);
    std::optional<PlayerLayer::Picture> later;
    ASSERT_TRUE(mediatest::waitUntil([&] {
        later = layer->currentPicture();
        // A new image pointer shows a new picture was made; its pixels are then compared so that a
        // re-made copy of the same frame does not pass.
        return later && later->image != atStart->image;
    }));
    EXPECT_NE(mediatest::rgba(*later->image), mediatest::rgba(*atStart->image))
        << "the test pattern moves";
    EXPECT_GE(newFrames, 2);
}

TEST_F(PlayerLayerTest, DrawsNothingWithoutRoomOrItem) {
    EXPECT_FALSE(layer->currentPicture()) << "no item";
    play(mediatest::makeTestPattern("clip.mp4"));
    ASSERT_TRUE(mediatest::waitUntil([&] { return layer->isReadyForDisplay(); }));
    // setFrame is never called in this test, so the bounds stay empty and no picture is made even
    // while the layer is ready.
    EXPECT_FALSE(layer->currentPicture()) << "empty bounds";
    layer->setPlayer(nullptr);
    // Taking the player away also drops readiness.
    EXPECT_FALSE(layer->isReadyForDisplay());
}

} // namespace
