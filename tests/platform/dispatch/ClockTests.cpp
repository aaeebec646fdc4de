/*
 * Tests the manual clock, which fires delayed work only as dispatch::advance moves time, in due
 * order and at the exact due time of each task. Also tests the steady clock, which fires in real
 * time; that test puts the manual clock back afterwards.
 */
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "support/TestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using dispatch::Queue;

TEST(ManualClock, FiresDelayedWorkInDueOrderAtItsTime) {
    std::vector<std::string> fired;
    std::vector<double> times;
    auto record = [&](std::string name) {
        // name is captured by value because the argument is gone by the time the work fires. The
        // vectors are captured by reference.
        return [&, name] {
            fired.push_back(name);
            times.push_back(dispatch::clock().now());
        };
    };
    const double start = dispatch::clock().now();
    Queue::main().asyncAfter(2.0, record("b"));
    Queue::main().asyncAfter(0.5, record("a"));
    Queue::main().asyncAfter(2.0, record("c")); // same due time: posting order
    Queue::main().asyncAfter(5.0, record("late"));

    dispatch::advance(0.4);
    EXPECT_TRUE(fired.empty());
    // 0.4 + 1.6 reaches time 2.0, so a (0.5), b and c (2.0) fire and late (5.0) does not. Each
    // task sees now() at its own due time, not at the end of the advance.
    dispatch::advance(1.6);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_DOUBLE_EQ(times[0] - start, 0.5);
    EXPECT_DOUBLE_EQ(times[1] - start, 2.0);
    EXPECT_DOUBLE_EQ(dispatch::clock().now() - start, 2.0);
}

TEST(ManualClock, WorkScheduledByDelayedWorkFiresWithinTheSameAdvance) {
    std::vector<int> fired;
    Queue::main().asyncAfter(1.0, [&] {
        fired.push_back(1);
        // Scheduled at time 1.0 for time 2.0, which still falls inside the 3.0 advance.
        Queue::main().asyncAfter(1.0, [&] { fired.push_back(2); });
    });
    dispatch::advance(3.0);
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
}

TEST(ManualClock, DelayedWorkOnABackgroundQueueWaitsForTheClock) {
    std::atomic<bool> ran{false};
    Queue::global().asyncAfter(1.0, [&] { ran = true; });
    // Settling first shows that background work which is not yet due stays unrun.
    ASSERT_TRUE(testsupport::waitUntilSettled());
    EXPECT_FALSE(ran);
    dispatch::advance(1.0);
    // The task runs on a background thread, so the main loop is pumped until it reports.
    EXPECT_TRUE(dispatch::mainloop::runUntil([&] { return ran.load(); }));
}

TEST(SteadyClock, FiresDelayedWorkInRealTime) {
    dispatch::installSteadyClock();
    std::atomic<bool> ran{false};
    Queue::main().asyncAfter(0.02, [&] { ran = true; });
    EXPECT_TRUE(dispatch::mainloop::runUntil([&] { return ran.load(); }, 5));
    dispatch::installManualClock();
}
