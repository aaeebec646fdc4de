/*
 * Tests the dispatch queues. Serial queues run one task at a time in posting order, while
 * concurrent queues run tasks in parallel. Global queues and the thread pool keep taking work
 * while some tasks block. The main queue runs only when the main loop is pumped and tells the main
 * thread apart from others. runUntil, run and stop drive that loop; BlockingProgress is shared so
 * blocked tasks outlive the test body safely.
 */
#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "dispatch/ThreadPool.h"

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using dispatch::QualityOfService;
using dispatch::Queue;
namespace mainloop = dispatch::mainloop;

TEST(SerialQueue, RunsTasksOneAtATimeInPostingOrder) {
    auto queue = Queue::makeSerial("test.serial");
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 200; ++i) {
        queue->async([&, i] {
            // Any task that finds another already running marks an overlap.
            if (++running > 1)
                overlapped = true;
            {
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            --running;
        });
    }
    // An empty sync returns only after every earlier task on the serial queue, so it works as a
    // barrier before the checks.
    queue->sync([] {});
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(ConcurrentQueue, RunsTasksInParallel) {
    auto queue = Queue::makeConcurrent("test.concurrent");
    // Four tasks that each wait for all four to have started can only finish in parallel.
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    for (int i = 0; i < 4; ++i) {
        queue->async([&] {
            ++started;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // The deadline makes a queue without parallelism fail the test after 10 seconds
            // instead of hanging.
            while (started < 4 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            if (started == 4)
                ++finished;
        });
    }
    // 15 seconds leaves room beyond each task's own 10 second deadline.
    EXPECT_TRUE(mainloop::runUntil([&] { return finished == 4; }, 15));
}

// Shared, not on the stack: blocked tasks outlive the test body by a moment.
struct BlockingProgress {
    std::atomic<int> released{0};
    std::atomic<bool> laterRan{false};
    std::mutex mutex;
    std::condition_variable releasing;
    bool release = false; // guarded by mutex

    static void block(const std::shared_ptr<BlockingProgress>& progress) {
        std::unique_lock lock(progress->mutex);
        progress->releasing.wait(lock, [&] { return progress->release; });
        ++progress->released;
    }
    // Lets the blocked tasks go and waits until they have.
    bool releaseAll(int blocked) {
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        releasing.notify_all();
        // Pumps the main loop until every blocked task has counted itself released, giving up with
        // false after 10 seconds.
        return mainloop::runUntil([&] { return released == blocked; }, 10);
    }
};

TEST(GlobalQueue, KeepsWorkingWhileTasksBlock) {
    auto progress = std::make_shared<BlockingProgress>();
    auto& queue = Queue::global(QualityOfService::background);
    // Sixteen tasks block; the seventeenth can only run if the queue starts yet another thread.
    for (int i = 0; i < 16; ++i)
        queue.async([progress] { BlockingProgress::block(progress); });
    queue.async([progress] { progress->laterRan = true; });
    EXPECT_TRUE(mainloop::runUntil([&] { return progress->laterRan.load(); }, 10));
    // Releasing the blocked threads keeps them from holding the queue for later tests.
    EXPECT_TRUE(progress->releaseAll(16));
}

// The pool's one thread is idle; two tasks posted in a row must not both wait for it.
TEST(ThreadPool, GivesTasksPostedInARowThreadsOfTheirOwn) {
    auto progress = std::make_shared<BlockingProgress>();
    // Leaked like the global pools: its threads never end.
    auto* pool = new dispatch::detail::ThreadPool(64);
    pool->post([] {});
    // Waits until the pool's single thread has finished the empty task and gone idle.
    ASSERT_TRUE(mainloop::runUntil([&] { return pool->idleThreads() == 1; }, 10));

    // This task takes the idle thread and blocks, so the next post has to get a thread of its own.
    pool->post([progress] { BlockingProgress::block(progress); });
    pool->post([progress] { progress->laterRan = true; });
    EXPECT_TRUE(mainloop::runUntil([&] { return progress->laterRan.load(); }, 5));
    EXPECT_TRUE(progress->releaseAll(1));
}

TEST(MainQueue, IdentifiesTheMainThread) {
    EXPECT_TRUE(dispatch::isMainThread());
    EXPECT_TRUE(Queue::main().isCurrent());

    std::atomic<int> answers{0};
    std::atomic<bool> backgroundSawMain{true};
    std::atomic<bool> mainSawMain{false};
    Queue::global(QualityOfService::userInteractive).async([&] {
        // True if either check wrongly takes a background thread for the main one.
        backgroundSawMain = dispatch::isMainThread() || Queue::main().isCurrent();
        ++answers;
        Queue::main().async([&] {
            mainSawMain = dispatch::isMainThread();
            ++answers;
        });
    });
    // The inner task was posted to main, so it runs only while runUntil pumps the loop.
    ASSERT_TRUE(mainloop::runUntil([&] { return answers == 2; }));
    EXPECT_FALSE(backgroundSawMain);
    EXPECT_TRUE(mainSawMain);
}

TEST(MainQueue, RunsPostedTasksInOrderOnlyWhenPumped) {
    std::vector<int> order;
    Queue::main().async([&] { order.push_back(1); });
    Queue::main().async([&] {
        order.push_back(2);
        Queue::main().async([&] { order.push_back(3); });
    });
    EXPECT_TRUE(order.empty());
    // drain returns the count it ran: 3, including the task posted while it was draining.
    EXPECT_EQ(mainloop::drain(), 3);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MainQueue, SyncFromBackgroundWaitsForTheMainThread) {
    std::atomic<bool> done{false};
    std::atomic<bool> ranOnMain{false};
    Queue::global().async([&] {
        // Blocks the background thread until the main loop, pumped by runUntil below, runs the
        // task.
        Queue::main().sync([&] { ranOnMain = dispatch::isMainThread(); });
        done = true;
    });
    EXPECT_TRUE(mainloop::runUntil([&] { return done.load(); }));
    EXPECT_TRUE(ranOnMain);
}

TEST(MainLoop, RunUntilGivesUpAfterItsTimeout) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(mainloop::runUntil([] { return false; }, 0.05));
    // Checks that runUntil waited out the full timeout and did not return early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(MainLoop, RunEndsWhenStopped) {
    // stop is queued before run starts, so run executes it and returns.
    Queue::main().async([] { mainloop::stop(); });
    mainloop::run();
    SUCCEED();
}
