/*
 * Tests dispatch::Group. notify runs its task on the given queue after every piece has left, and
 * posts it at once when the group is empty. wait returns false on timeout and true once the group
 * empties.
 */
#include "dispatch/Group.h"
#include "dispatch/MainLoop.h"

#include <atomic>
#include <gtest/gtest.h>

using dispatch::Queue;

TEST(Group, NotifiesOnceEveryPieceHasLeft) {
    dispatch::Group group;
    std::atomic<int> done{0};
    bool notified = false;
    for (int i = 0; i < 8; ++i)
        group.async(Queue::global(), [&] { ++done; });
    group.notify(Queue::main(), [&] { notified = true; });
    EXPECT_TRUE(dispatch::mainloop::runUntil([&] { return notified; }));
    EXPECT_EQ(done, 8);
}

TEST(Group, NotifyOnAnEmptyGroupRunsAtOnce) {
    dispatch::Group group;
    bool notified = false;
    group.notify(Queue::main(), [&] { notified = true; });
    dispatch::mainloop::drain();
    EXPECT_TRUE(notified);
}

TEST(Group, WaitReturnsWhenEmptiedAndTimesOutOtherwise) {
    dispatch::Group group;
    // A manual enter with no leave keeps the group busy until the background leave.
    group.enter();
    EXPECT_FALSE(group.wait(0.02));
    Queue::global().async([&] { group.leave(); });
    EXPECT_TRUE(group.wait(10));
}
