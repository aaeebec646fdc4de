#include "dispatch/Clock.h"
#include "foundation/Timer.h"

#include <gtest/gtest.h>
#include <vector>

namespace foundation {
namespace {

class TimerTest : public ::testing::Test {
protected:
    // Times (on the manual clock) at which the timer's block ran.
    Timer::Block recorder() {
        return [this](Timer&) { firedAt.push_back(dispatch::clock().now()); };
    }
    double start = dispatch::clock().now();
    std::vector<double> firedAt;
};

TEST_F(TimerTest, OneShotFiresOnceAfterItsIntervalAndEnds) {
    auto timer = Timer::scheduledTimer(0.3, false, recorder());
    dispatch::advance(0.29);
    EXPECT_TRUE(firedAt.empty());
    EXPECT_TRUE(timer->isValid());
    dispatch::advance(0.01);
    ASSERT_EQ(firedAt.size(), 1u);
    EXPECT_DOUBLE_EQ(firedAt[0], start + 0.3);
    EXPECT_FALSE(timer->isValid());
    dispatch::advance(5);
    EXPECT_EQ(firedAt.size(), 1u);
}

TEST_F(TimerTest, RepeatingFiresOnEveryIntervalWithoutDrift) {
    auto timer = Timer::scheduledTimer(1.0, true, recorder());
    dispatch::advance(3.5);
    ASSERT_EQ(firedAt.size(), 3u);
    for (size_t i = 0; i < firedAt.size(); ++i)
        EXPECT_DOUBLE_EQ(firedAt[i], start + 1.0 + i);
    EXPECT_TRUE(timer->isValid());
    timer->invalidate();
    dispatch::advance(3);
    EXPECT_EQ(firedAt.size(), 3u);
}

TEST_F(TimerTest, InvalidatingFromInsideTheBlockStopsIt) {
    int fired = 0;
    auto timer = Timer::scheduledTimer(0.5, true, [&](Timer& self) {
        if (++fired == 2)
            self.invalidate();
    });
    dispatch::advance(10);
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(TimerTest, StaysScheduledWhenNoOneHoldsIt) {
    std::weak_ptr<Timer> weak = Timer::scheduledTimer(1.0, true, recorder());
    dispatch::advance(2);
    EXPECT_EQ(firedAt.size(), 2u);
    ASSERT_FALSE(weak.expired());
    weak.lock()->invalidate();
    dispatch::advance(1);
    EXPECT_TRUE(weak.expired());
}

TEST_F(TimerTest, InvalidateReleasesWhatTheBlockHolds) {
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> weakHeld = held;
    auto timer = Timer::scheduledTimer(1.0, false, [held = std::move(held)](Timer&) {});
    timer->invalidate();
    EXPECT_TRUE(weakHeld.expired());
}

TEST_F(TimerTest, FireRunsTheBlockNow) {
    auto repeating = Timer::scheduledTimer(1.0, true, recorder());
    dispatch::advance(0.5);
    repeating->fire();
    EXPECT_TRUE(repeating->isValid());
    dispatch::advance(0.5);
    EXPECT_EQ(firedAt, (std::vector<double>{start + 0.5, start + 1.0}));
    repeating->invalidate();

    auto oneShot = Timer::scheduledTimer(1.0, false, recorder());
    oneShot->fire();
    EXPECT_FALSE(oneShot->isValid());
    dispatch::advance(2);
    EXPECT_EQ(firedAt.size(), 3u);
}

} // namespace
} // namespace foundation
