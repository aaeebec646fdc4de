/*
 * Tests that mainloop::runUntilSettled pumps the main loop until no queue has running work, queued
 * work or delayed work that is already due. It then returns an empty string; if its time ceiling
 * passes first, it returns a description of each busy queue instead. Gate keeps chosen tasks
 * blocked so that a queue stays busy on purpose. Activity counters and
 * testsupport::waitUntilSettled, which turns a busy result into a test failure, are checked too.
 * The steady-clock test puts the manual clock back for the tests that follow it.
 */
#include "dispatch/Activity.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "support/TestSupport.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

using dispatch::QualityOfService;
using dispatch::Queue;
using ::testing::HasSubstr;
namespace mainloop = dispatch::mainloop;

namespace {

// Holds tasks until opened. Shared, so a task still waking after the test body finds it alive.
class Gate {
public:
    // Blocks the calling thread until open() has been called. The predicate covers spurious
    // wakeups, and it also covers an open() that came before the wait.
    void pass() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return isOpen_; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            isOpen_ = true;
        }
        // Every waiter is woken, because several tasks can share one gate. The flag is set under
        // the lock, so a waiter cannot check it and then miss the notify.
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool isOpen_ = false; // guarded by mutex_
};

TEST(RunUntilSettled, ReturnsOnlyOnceEveryQueuedTaskHasRun) {
    struct Case {
        const char* name;
        std::function<void(dispatch::Task)> post;
    };
    auto serial = Queue::makeSerial("test.settle.serial");
    auto concurrent = Queue::makeConcurrent("test.settle.concurrent");
    // One case for each kind of queue: main, the default global queue, a named serial queue and a
    // named concurrent queue.
    const Case cases[] = {
        {"main", [](dispatch::Task task) { Queue::main().async(std::move(task)); }},
        {"global", [](dispatch::Task task) { Queue::global().async(std::move(task)); }},
        {"serial", [&](dispatch::Task task) { serial->async(std::move(task)); }},
        {"concurrent", [&](dispatch::Task task) { concurrent->async(std::move(task)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Held through a shared pointer, so a task that runs after a failed settle still finds the
        // counter alive.
        auto ran = std::make_shared<std::atomic<int>>(0);
        for (int i = 0; i < 50; ++i)
            c.post([ran] { ++*ran; });
        // Settling may return only after all 50 increments have run; for the main case that means
        // the main loop ran them itself.
        EXPECT_EQ(mainloop::runUntilSettled(), "");
        EXPECT_EQ(ran->load(), 50);
    }
}

// A global task posts to a serial queue, which posts to main, which posts to a global queue:
// no moment between the stages may look idle.
TEST(RunUntilSettled, FollowsWorkFromStageToStage) {
    auto serial = Queue::makeSerial("test.settle.stages");
    // Many rounds widen the chance of catching a gap between one stage finishing and the next
    // being counted.
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        auto finished = std::make_shared<std::atomic<bool>>(false);
        Queue::global(QualityOfService::utility).async([serial, finished] {
            serial->async([finished] {
                Queue::main().async(
                    [finished] { Queue::global().async([finished] { *finished = true; }); });
            });
        });
        ASSERT_EQ(mainloop::runUntilSettled(), "");
        ASSERT_TRUE(finished->load());
    }
}

TEST(RunUntilSettled, NamesTheQueuesStillBusyWhenTheCeilingPasses) {
    auto gate = std::make_shared<Gate>();
    auto serial = Queue::makeSerial("test.settle.blocked");
    // The first task blocks the serial queue, so the second waits behind it and the queue reports
    // 1 running, 1 queued.
    serial->async([gate] { gate->pass(); });
    serial->async([] {});
    Queue::global(QualityOfService::background).async([gate] { gate->pass(); });

    // A 0.05 second ceiling passes while the gate is still shut, so the result names both busy
    // queues rather than being empty.
    const std::string busy = mainloop::runUntilSettled(0.05);
    EXPECT_THAT(busy, HasSubstr("test.settle.blocked: 1 running, 1 queued"));
    EXPECT_THAT(busy, HasSubstr("global.background: 1 running"));

    // Opening the gate frees both blocked tasks and then the queued one. After that settling
    // succeeds and no counter is left busy.
    gate->open();
    EXPECT_EQ(mainloop::runUntilSettled(), "");
    EXPECT_EQ(dispatch::activity::describeBusy(), "");
}

TEST(RunUntilSettled, LeavesDelayedWorkOnTheManualClockUntilItIsDue) {
    auto ran = std::make_shared<std::atomic<bool>>(false);
    // Under the manual clock time stands still, so delayed work that is not yet due must not keep
    // settling from returning.
    Queue::global().asyncAfter(5, [ran] { *ran = true; });
    EXPECT_EQ(mainloop::runUntilSettled(), "");
    EXPECT_FALSE(ran->load());

    // Advancing exactly 5 makes the task due, and the next settle then waits for it to run.
    dispatch::advance(5);
    EXPECT_EQ(mainloop::runUntilSettled(), "");
    EXPECT_TRUE(ran->load());
}

TEST(RunUntilSettled, WaitsForDelayedWorkDueOnSteadyTime) {
    // Real time is needed here; the manual clock is installed again at the end for later tests.
    dispatch::installSteadyClock();
    auto ran = std::make_shared<std::atomic<bool>>(false);
    Queue::global().asyncAfter(0.01, [ran] { *ran = true; });
    // Read after scheduling, so the task is due by then.
    const double due = dispatch::clock().now() + 0.01;
    // Once due it counts, whether still with the timer thread, handed over or on its queue.
    ASSERT_TRUE(mainloop::runUntil([&] { return dispatch::clock().now() >= due; }));
    EXPECT_EQ(mainloop::runUntilSettled(), "");
    EXPECT_TRUE(ran->load());
    dispatch::installManualClock();
}

TEST(WaitUntilSettled, FailsTheTestNamingWhatIsBusy) {
    auto gate = std::make_shared<Gate>();
    auto serial = Queue::makeSerial("test.settle.failing");
    serial->async([gate] { gate->pass(); });
    // The nonfatal failure that waitUntilSettled records must carry the busy line of the blocked
    // serial queue.
    EXPECT_NONFATAL_FAILURE(testsupport::waitUntilSettled(0.05), "test.settle.failing: 1 running");
    gate->open();
    EXPECT_TRUE(testsupport::waitUntilSettled());
}

TEST(ActivityCounter, DescribesRunningAndQueuedWork) {
    dispatch::activity::Counter counter("test.counter");
    struct Step {
        const char* name;
        // A pointer to a Counter member function, so each step names the action it performs.
        void (dispatch::activity::Counter::*act)();
        const char* busy;
    };
    using Counter = dispatch::activity::Counter;
    // Worked trace: two queue calls give 2 queued. start moves one to running, giving 1 running, 1
    // queued. startUnqueued adds a running item without touching queued, giving 2 running, 1
    // queued. The second start empties the queue, giving 3 running. Three finishes count down to
    // an idle counter, whose text is empty.
    const Step steps[] = {
        {"queue", &Counter::queue, "1 queued"},
        {"queue again", &Counter::queue, "2 queued"},
        {"start", &Counter::start, "1 running, 1 queued"},
        {"start unqueued", &Counter::startUnqueued, "2 running, 1 queued"},
        {"start the second", &Counter::start, "3 running"},
        {"finish", &Counter::finish, "2 running"},
        {"finish again", &Counter::finish, "1 running"},
        {"finish the last", &Counter::finish, ""},
    };
    EXPECT_EQ(counter.busy(), "");
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        (counter.*step.act)();
        EXPECT_EQ(counter.busy(), step.busy);
        // The global description is checked only while the counter has something to report.
        if (*step.busy) {
            EXPECT_THAT(dispatch::activity::describeBusy(),
                        HasSubstr(std::string("test.counter: ") + step.busy));
        }
    }
}

} // namespace
