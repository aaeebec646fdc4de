/*
 * Tests Turns, which lets one piece of work hold a turn at a time. begin runs its work at once on
 * the caller's thread when no turn is in progress, and otherwise holds it in order. Each end
 * finishes the current turn and starts the next held work. That work runs inside end on the ending
 * thread, or is posted to the queue given to the constructor. An end with no turn in progress has
 * no effect.
 */
#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "dispatch/Turns.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using dispatch::Queue;
using dispatch::Turns;
namespace mainloop = dispatch::mainloop;

namespace {

TEST(Turns, RunsWorkAtOnceOnlyWhileNoTurnIsInProgress) {
    Turns turns;
    std::string started;
    // A spare end before any begin must not hold back the first work.
    turns.end();
    turns.begin([&] { started += "a"; });
    EXPECT_EQ(started, "a") << "an end without a turn in progress must not hold back the next";
    turns.begin([&] { started += "b"; });
    turns.begin([&] { started += "c"; });
    EXPECT_EQ(started, "a") << "later work waits for the turn in progress";
    // Trace: a holds the turn while b and c wait. This end starts b and the next one starts c; the
    // third leaves no turn in progress.
    turns.end();
    EXPECT_EQ(started, "ab");
    turns.end();
    EXPECT_EQ(started, "abc");
    turns.end();

    turns.begin([&] { started += "d"; });
    EXPECT_EQ(started, "abcd") << "ending the last turn frees the next begin";
    turns.end();
    // The first end finishes d's turn; the second finds none in progress.
    turns.end();
    // Work is run outside the lock, so it may end its own turn before it returns.
    turns.begin([&] {
        started += "e";
        // e ends its own turn before begin returns, so f starts at once.
        turns.end();
    });
    turns.begin([&] { started += "f"; });
    EXPECT_EQ(started, "abcdef");
    turns.end();
}

TEST(Turns, WaitingWorkRunsInsideTheEndThatFreesItsTurn) {
    Turns turns;
    std::atomic<bool> ran{false};
    std::atomic<bool> ranInsideEnd{false};
    std::atomic<bool> ending{false};
    std::atomic<bool> ended{false};
    std::thread::id endingThread;
    turns.begin([] {});
    turns.begin([&] {
        // True only if the work runs on the ending thread while end is still executing.
        ranInsideEnd = ending && std::this_thread::get_id() == endingThread;
        ran = true;
    });
    EXPECT_FALSE(ran);
    Queue::global().async([&] {
        endingThread = std::this_thread::get_id();
        ending = true;
        turns.end();
        ending = false;
        ended = true;
    });
    ASSERT_TRUE(mainloop::runUntil([&] { return ended && ran; }));
    EXPECT_TRUE(ranInsideEnd);
    turns.end();
}

TEST(Turns, WaitingWorkIsPostedToTheQueueItWasGiven) {
    auto queue = Queue::makeSerial("test.turns");
    Turns turns(*queue);
    std::atomic<bool> firstOnQueue{true};
    std::atomic<bool> nextOnQueue{false};
    std::atomic<bool> nextRan{false};
    turns.begin([&] { firstOnQueue = queue->isCurrent(); });
    // Work that needs no wait runs at once on the caller's thread, so the queue is not current.
    EXPECT_FALSE(firstOnQueue) << "work that needs no wait runs at once, on the caller's thread";
    turns.begin([&] {
        nextOnQueue = queue->isCurrent();
        nextRan = true;
    });
    turns.end();
    ASSERT_TRUE(mainloop::runUntil([&] { return nextRan.load(); }));
    EXPECT_TRUE(nextOnQueue);
    turns.end();
}

// Askers on several threads, each asking in its own order; every turn is ended later, from
// another thread, the way a conversion ends on a writer's queue.
TEST(Turns, WorkFromManyThreadsTakesOneTurnAtATimeInTheOrderAsked) {
    constexpr int askers = 8;
    constexpr int asksEach = 25;
    auto queue = Queue::makeConcurrent("test.turns.next");
    struct Case {
        const char* name;
        std::shared_ptr<Queue> next;
    };
    // Runs the same load once with waiting work started on the ending thread, and once with it
    // posted to a concurrent queue.
    for (const Case& c : {Case{"ending thread", nullptr}, Case{"queue", queue}}) {
        SCOPED_TRACE(c.name);
        auto turns = c.next ? std::make_unique<Turns>(*c.next) : std::make_unique<Turns>();
        std::atomic<int> inTurn{0};
        std::atomic<bool> overlapped{false};
        std::atomic<int> ended{0};
        std::mutex mutex;
        std::map<int, std::vector<int>> order; // guarded by mutex

        std::vector<std::thread> threads;
        for (int asker = 0; asker < askers; ++asker) {
            threads.emplace_back([&, asker] {
                for (int ask = 0; ask < asksEach; ++ask) {
                    turns->begin([&, asker, ask] {
                        if (++inTurn > 1)
                            overlapped = true;
                        {
                            std::lock_guard lock(mutex);
                            order[asker].push_back(ask);
                        }
                        // Each turn is ended later from a global thread. inTurn drops before end,
                        // so the next turn never sees this one as still running.
                        Queue::global().async([&] {
                            --inTurn;
                            turns->end();
                            ++ended;
                        });
                    });
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
        // 8 askers times 25 asks gives 200 turns, all of which must end within 30 seconds.
        ASSERT_TRUE(mainloop::runUntil([&] { return ended == askers * asksEach; }, 30));

        EXPECT_FALSE(overlapped);
        std::lock_guard lock(mutex);
        ASSERT_EQ(order.size(), std::size_t{askers});
        for (const auto& [asker, asks] : order) {
            SCOPED_TRACE(asker);
            EXPECT_EQ(asks.size(), std::size_t{asksEach});
            // Sorted asks per asker show that each thread's requests kept their order. The
            // interleaving across threads is not checked.
            EXPECT_TRUE(std::is_sorted(asks.begin(), asks.end()));
        }
    }
}

} // namespace
