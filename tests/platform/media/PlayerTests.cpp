/*
 * Tests the player's clock and end-of-item notifications, with a clock the test advances by hand.
 * Time moves only while playing and at the set rate, and seeks are clamped to the item. The end is
 * posted once per pass on the main thread, and replacing or removing the item resets time.
 * PlayerTest gives each test a ready 2-second item at time 0. EndCounter counts one item's end
 * notifications for as long as it exists.
 */
#include "MediaTestSupport.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "foundation/NotificationCenter.h"
#include "media/Player.h"

#include <gtest/gtest.h>

namespace {

using media::ActionAtItemEnd;
using media::Player;
using media::PlayerItem;

// Counts the end-of-item notifications of one item.
class EndCounter {
public:
    explicit EndCounter(const PlayerItem* item) {
        // The item is passed as the sender filter with no queue, so only that item's end
        // notifications reach this callback.
        token_ = foundation::NotificationCenter::defaultCenter().addObserver(
            std::string(PlayerItem::didPlayToEndTimeNotification), item, nullptr,
            [this](const foundation::Notification&) {
                ++count;
                // Stays true only if every notification arrived on the main thread.
                allOnMainThread = allOnMainThread && dispatch::isMainThread();
            });
    }
    // Removing the observer in the destructor keeps the callback from writing to a destroyed
    // counter.
    ~EndCounter() { foundation::NotificationCenter::defaultCenter().removeObserver(token_); }

    int count = 0;
    bool allOnMainThread = true;

private:
    foundation::NotificationCenter::Token token_;
};

// A player whose 2-second item is ready, at time 0, not playing yet.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        item = PlayerItem::make(mediatest::fileUrl(mediatest::makeTestPattern("clip.mp4")));
        player = Player::make(item);
        ASSERT_TRUE(mediatest::waitUntil(
            [&] { return item->status() == media::PlayerItemStatus::readyToPlay; }));
        // An exact 2.0 is needed because the tests below compare times with it exactly.
        ASSERT_DOUBLE_EQ(item->duration(), 2.0);
    }

    std::shared_ptr<PlayerItem> item;
    std::shared_ptr<Player> player;
};

TEST_F(PlayerTest, PostsTheEndOncePerPassAndPlaysAgainAfterSeekingToZero) {
    EndCounter ends(item.get());
    player->setActionAtItemEnd(ActionAtItemEnd::none);
    player->play();

    dispatch::advance(1.9);
    EXPECT_EQ(ends.count, 0);
    // At 1.9 s and rate 1, the item is just short of its end.
    EXPECT_NEAR(player->currentTime(), 1.9, 1e-9);

    // The clock reaches 2.1 s, past the 2.0 s end, so the time is clamped to the duration and the
    // end is posted.
    dispatch::advance(0.2);
    EXPECT_EQ(ends.count, 1);
    EXPECT_DOUBLE_EQ(player->currentTime(), 2.0);
    EXPECT_EQ(player->rate(), 1) << "action none keeps the rate";

    dispatch::advance(5);
    EXPECT_EQ(ends.count, 1) << "one notification per pass";
    EXPECT_DOUBLE_EQ(player->currentTime(), 2.0);

    bool sought = false;
    // The seek sets the time at once, as the next line checks, but its completion runs only after
    // the clock advances.
    player->seek(0, [&](bool finished) { sought = finished; });
    EXPECT_DOUBLE_EQ(player->currentTime(), 0);
    dispatch::advance(1.0);
    EXPECT_TRUE(sought);
    // One second after seeking to zero there is no end yet; one more second reaches 2.0 and posts
    // the second end.
    EXPECT_EQ(ends.count, 1);
    dispatch::advance(1.0);
    EXPECT_EQ(ends.count, 2);
    EXPECT_TRUE(ends.allOnMainThread);
}

TEST_F(PlayerTest, PausesAtTheEndByDefault) {
    EndCounter ends(item.get());
    player->play();
    dispatch::advance(2.5);

    EXPECT_EQ(ends.count, 1);
    EXPECT_EQ(player->rate(), 0);
    EXPECT_DOUBLE_EQ(player->currentTime(), 2.0);
}

TEST_F(PlayerTest, TimeMovesOnlyWhilePlaying) {
    dispatch::advance(1.0);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0) << "not started";

    player->play();
    dispatch::advance(0.5);
    player->pause();
    dispatch::advance(1.0);
    // The first 0.5 s counts; the paused second adds nothing.
    EXPECT_NEAR(player->currentTime(), 0.5, 1e-9);

    player->setRate(2);
    dispatch::advance(0.25);
    // Setting a non-zero rate resumes playing: 0.5 + 0.25 × 2 = 1.0.
    EXPECT_NEAR(player->currentTime(), 1.0, 1e-9);
}

TEST_F(PlayerTest, PausingBeforeTheEndPostsNothing) {
    EndCounter ends(item.get());
    player->play();
    dispatch::advance(1.0);
    player->pause();
    dispatch::advance(5.0);
    EXPECT_EQ(ends.count, 0);
}

TEST_F(PlayerTest, SeekStaysWithinTheItem) {
    struct Case {
        double target;
        double expected;
    };
    // Targets are clamped to the range from 0 to the duration, so −1 becomes 0 and 9 becomes 2.0.
    for (const auto& testCase : {Case{0.75, 0.75}, Case{-1, 0}, Case{9, 2.0}}) {
        SCOPED_TRACE(testCase.target);
        player->seek(testCase.target);
        EXPECT_DOUBLE_EQ(player->currentTime(), testCase.expected);
    }
}

TEST_F(PlayerTest, ANewItemStartsAtZeroAndWaitsForItsReadiness) {
    player->play();
    dispatch::advance(1.0);

    auto next = PlayerItem::make(mediatest::fileUrl(mediatest::makeTestPattern("next.mp4")));
    EndCounter oldEnds(item.get());
    player->replaceCurrentItem(next);
    EXPECT_EQ(player->currentItem(), next);
    // Time resets to zero as soon as the item changes, before the new item is ready.
    EXPECT_DOUBLE_EQ(player->currentTime(), 0);

    ASSERT_TRUE(mediatest::waitUntil(
        [&] { return next->status() == media::PlayerItemStatus::readyToPlay; }));
    dispatch::advance(1.5);
    // Playing carries over to the new item, so 1.5 s of clock give 1.5 s of its time.
    EXPECT_NEAR(player->currentTime(), 1.5, 1e-9);
    dispatch::advance(1.0);
    EXPECT_EQ(oldEnds.count, 0) << "the replaced item's end never comes";
}

TEST_F(PlayerTest, RemovingTheItemStopsTime) {
    EndCounter ends(item.get());
    player->play();
    player->replaceCurrentItem(nullptr);
    // With no item, three seconds of clock leave the time at zero and post nothing.
    dispatch::advance(3.0);
    EXPECT_EQ(player->currentItem(), nullptr);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0);
    EXPECT_EQ(ends.count, 0);
}

} // namespace
