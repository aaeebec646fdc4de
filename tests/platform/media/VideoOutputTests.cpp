/*
 * Tests VideoOutput, which turns the player's current item into pictures of a requested pixel
 * size. Readiness follows whether the current item has a frame; the first test records its changes
 * through observeReadyForDisplay as items are swapped. Pictures are made only once a size is set
 * and currentFrame asks for them. The later tests check their size and layout, and that they
 * change with play, seek and a new size. A player whose item fails to load gives neither readiness
 * nor a picture.
 */
#include "MediaTestSupport.h"
#include "dispatch/Clock.h"
#include "media/VideoOutput.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

using media::Player;
using media::PlayerItem;
using media::VideoFrame;
using media::VideoOutput;

// Each name makes its own test-pattern file, so two items are two separate files.
std::shared_ptr<PlayerItem> makeItem(const std::string& name) {
    return PlayerItem::make(mediatest::fileUrl(mediatest::makeTestPattern(name)));
}

// Asks the output for the picture of the player's current time until it has arrived.
std::optional<VideoFrame> waitForFrameAt(VideoOutput& output, double time) {
    std::optional<VideoFrame> frame;
    const bool arrived = mediatest::waitUntil([&] {
        frame = output.currentFrame();
        // A frame counts as arrived only when its time is within 0.02 s of the wanted time, not
        // merely when some frame exists.
        return frame && std::abs(frame->time - time) < 0.02;
    });
    // On timeout this returns none, even if a frame for another time was seen.
    return arrived ? frame : std::nullopt;
}

TEST(VideoOutput, IsReadyForDisplayOnlyWhileItsItemHasAFrame) {
    auto player = Player::make();
    auto output = VideoOutput::make(player);
    std::vector<bool> changes;
    auto observation = output->observeReadyForDisplay(
        foundation::ObservingOptions::newValue,
        [&](const auto& change) { changes.push_back(*change.newValue); });
    EXPECT_FALSE(output->isReadyForDisplay());

    player->replaceCurrentItem(makeItem("first.mp4"));
    ASSERT_TRUE(mediatest::waitUntil([&] { return output->isReadyForDisplay(); }));
    player->replaceCurrentItem(makeItem("second.mp4"));
    EXPECT_FALSE(output->isReadyForDisplay()) << "a new item is loading";
    ASSERT_TRUE(mediatest::waitUntil([&] { return output->isReadyForDisplay(); }));
    player->replaceCurrentItem(nullptr);

    // True on the first item's frame, false when the second starts loading, true again, then false
    // when the item is removed.
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
}

TEST(VideoOutput, AnOutputMadeForAReadyPlayerIsReadyAtOnce) {
    auto player = Player::make(makeItem("clip.mp4"));
    ASSERT_TRUE(mediatest::waitUntil(
        [&] { return player->currentItem()->status() == media::PlayerItemStatus::readyToPlay; }));
    EXPECT_TRUE(VideoOutput::make(player)->isReadyForDisplay());
}

TEST(VideoOutput, MakesPicturesOfItsSizeThatFollowPlayback) {
    auto player = Player::make(makeItem("clip.mp4"));
    auto output = VideoOutput::make(player);
    int newFrames = 0;
    output->onNewFrame = [&] { ++newFrames; };
    ASSERT_TRUE(mediatest::waitUntil([&] { return output->isReadyForDisplay(); }));
    dispatch::advance(1.0);
    // After a second with no size set and no currentFrame call, the item still holds no frame.
    EXPECT_FALSE(player->currentItem()->frame()) << "nothing is made before it is asked for";

    output->setPixelSize(160, 90);
    const auto first = waitForFrameAt(*output, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->image->pixelWidth(), 160);
    EXPECT_EQ(first->image->pixelHeight(), 90);
    // Four bytes per pixel with unpadded rows: 160 × 4 = 640 bytes per row, and 160 × 90 × 4 =
    // 57,600 bytes in all.
    EXPECT_EQ(first->image->stride(), 160 * 4);
    EXPECT_EQ(mediatest::rgba(*first->image).size(), 160u * 90u * 4u);
    EXPECT_GT(newFrames, 0);

    player->play();
    dispatch::advance(1.0);
    const auto later = waitForFrameAt(*output, 1.0);
    ASSERT_TRUE(later);
    EXPECT_NE(mediatest::rgba(*later->image), mediatest::rgba(*first->image))
        << "the test pattern moves";

    player->seek(0);
    const auto again = waitForFrameAt(*output, 0);
    ASSERT_TRUE(again);
    // Seeking back to zero must give a picture identical byte for byte to the first one.
    EXPECT_EQ(mediatest::rgba(*again->image), mediatest::rgba(*first->image))
        << "seeking back shows the same picture";

    output->setPixelSize(32, 24);
    EXPECT_TRUE(mediatest::waitUntil([&] {
        auto frame = output->currentFrame();
        return frame && frame->image->pixelWidth() == 32 && frame->image->pixelHeight() == 24;
    }));
}

TEST(VideoOutput, HasNoPictureWithoutAPlayableItem) {
    const auto text = mediatest::makeTextFile("note.mp4");
    // A text file named .mp4 makes an item that fails to load.
    auto player = Player::make(PlayerItem::make(mediatest::fileUrl(text)));
    auto output = VideoOutput::make(player);
    output->setPixelSize(64, 48);
    ASSERT_TRUE(mediatest::waitUntil(
        [&] { return player->currentItem()->status() == media::PlayerItemStatus::failed; }));
    EXPECT_FALSE(output->isReadyForDisplay());
    EXPECT_FALSE(output->currentFrame());
}

} // namespace
