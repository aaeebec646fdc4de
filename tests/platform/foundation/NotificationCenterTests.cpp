/*
 * Tests a notification center in which observers register by name and sender, with an empty name
 * or a null sender matching any. A post delivers to every matching observer. Block observers
 * without a queue run on the posting thread; those given a queue run there, and the tests expect
 * them to have run when post returns. Member observers hold their object weakly. Removal works by
 * token, by object, or by object and name, takes effect during a post already under way, and must
 * withstand posts from many threads while observers come and go.
 */
#include "dispatch/Group.h"
#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "foundation/NotificationCenter.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace foundation {
namespace {

// A sender identity for filtering.
int playerA = 1;
int playerB = 2;

// Counts are atomic because posts may arrive from other threads.
class Listener {
public:
    void didFinish(const Notification& note) {
        ++calls;
        lastObject = note.object;
    }
    std::atomic<int> calls = 0;
    std::atomic<const void*> lastObject = nullptr;
};

TEST(NotificationCenter, DefaultCenterIsOneInstance) {
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

TEST(NotificationCenter, MatchesObserversByNameAndSender) {
    struct Case {
        const char* name;
        std::string observedName;
        const void* observedObject;
        int expectedCalls;
    };
    // Posts: "end" from A, "end" from B, "start" from A, "end" with no sender.
    const std::vector<Case> cases = {
        {"name and sender", "end", &playerA, 1}, {"name, any sender", "end", nullptr, 3},
        {"sender, any name", "", &playerA, 2},   {"everything", "", nullptr, 4},
        {"other name", "pause", nullptr, 0},
    };
    // With the four posts above, "sender, any name" matches end from A and start from A, giving 2;
    // "name, any sender" matches all three "end" posts, giving 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh center per case, so no observer from an earlier case lingers.
        NotificationCenter center;
        int calls = 0;
        auto token = center.addObserver(c.observedName, c.observedObject, nullptr,
                                        [&](const Notification&) { ++calls; });
        center.post("end", &playerA);
        center.post("end", &playerB);
        center.post("start", &playerA);
        center.post("end");
        EXPECT_EQ(calls, c.expectedCalls);
        center.removeObserver(token);
    }
}

TEST(NotificationCenter, DeliversNameSenderAndUserInfoOnThePostersThread) {
    NotificationCenter center;
    std::optional<Notification> received;
    std::thread::id deliveredOn;
    // No queue is given, so the block runs on whichever thread posts.
    auto token = center.addObserver("progress", nullptr, nullptr, [&](const Notification& note) {
        received = note;
        deliveredOn = std::this_thread::get_id();
    });
    std::thread::id posterId;
    std::thread poster([&] {
        posterId = std::this_thread::get_id();
        // userInfo maps keys to std::any, so the reader must any_cast to the stored type, here
        // double.
        center.post("progress", &playerA, {{"fraction", 0.5}});
    });
    poster.join();
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->name, "progress");
    EXPECT_EQ(received->object, &playerA);
    EXPECT_EQ(std::any_cast<double>(received->userInfo.at("fraction")), 0.5);
    EXPECT_EQ(deliveredOn, posterId);
    center.removeObserver(token);
}

// The first block runs before the second, which was added later. It removes the second during the
// same post, and the second is never called, so removal affects the rest of a post already under
// way.
TEST(NotificationCenter, RemovedBlockIsNotCalledAgain) {
    NotificationCenter center;
    int first = 0;
    int second = 0;
    NotificationCenter::Token secondToken;
    auto firstToken = center.addObserver("tick", nullptr, nullptr, [&](const Notification&) {
        ++first;
        center.removeObserver(secondToken); // removed during the post that is under way
    });
    secondToken =
        center.addObserver("tick", nullptr, nullptr, [&](const Notification&) { ++second; });
    center.post("tick");
    center.removeObserver(firstToken);
    center.post("tick");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

// The member observer is called only for the sender it names. Removing by object drops its
// registrations. The center holds the object weakly, so dropping the only shared_ptr expires it,
// and a later post must skip the dead registration.
TEST(NotificationCenter, MemberObserverIsHeldWeaklyAndRemovable) {
    NotificationCenter center;
    auto listener = std::make_shared<Listener>();
    center.addObserver(listener, &Listener::didFinish, "end", &playerA);
    center.post("end", &playerA);
    center.post("end", &playerB);
    EXPECT_EQ(listener->calls, 1);
    EXPECT_EQ(listener->lastObject, &playerA);

    center.removeObserver(listener.get());
    center.post("end", &playerA);
    EXPECT_EQ(listener->calls, 1);

    std::weak_ptr<Listener> weak = listener;
    center.addObserver(listener, &Listener::didFinish, "end");
    listener.reset();
    EXPECT_TRUE(weak.expired());
    center.post("end", &playerA); // must neither crash nor keep the listener
}

// Removing by object and name leaves the same object's registration under the other name.
TEST(NotificationCenter, RemovesAnObserverByNameOnly) {
    NotificationCenter center;
    auto listener = std::make_shared<Listener>();
    center.addObserver(listener, &Listener::didFinish, "end");
    center.addObserver(listener, &Listener::didFinish, "start");
    center.removeObserver(listener.get(), "end");
    center.post("end");
    center.post("start");
    EXPECT_EQ(listener->calls, 1);
}

TEST(NotificationCenter, RunsABlockOnItsQueueBeforePostReturns) {
    NotificationCenter center;
    auto queue = dispatch::Queue::makeSerial("observer");
    std::atomic<bool> ranOnQueue = false;
    std::atomic<bool> ran = false;
    // The block is given a serial queue; it must run on that queue and be finished when post
    // returns.
    auto token = center.addObserver("saved", nullptr, queue.get(), [&](const Notification&) {
        ranOnQueue = queue->isCurrent();
        ran = true;
    });
    center.post("saved");
    EXPECT_TRUE(ran);
    EXPECT_TRUE(ranOnQueue);
    center.removeObserver(token);
}

TEST(NotificationCenter, RunsAMainQueueBlockOnTheMainThreadForABackgroundPoster) {
    NotificationCenter center;
    std::atomic<bool> onMain = false;
    std::atomic<bool> posted = false;
    auto token =
        center.addObserver("changed", nullptr, &dispatch::Queue::main(),
                           [&](const Notification&) { onMain = dispatch::isMainThread(); });
    std::thread poster([&] {
        center.post("changed");
        posted = true;
    });
    // The main loop is run so the main-queue block can execute while the poster is inside post. It
    // returns true once posted is set, or false after 10 seconds.
    EXPECT_TRUE(dispatch::mainloop::runUntil([&] { return posted.load(); }, 10.0));
    poster.join();
    EXPECT_TRUE(onMain);
    center.removeObserver(token);
}

// Four posters make 500 posts each while another thread keeps adding and removing observers of
// both kinds. The steady observer must get exactly 2000 calls, with none lost or doubled.
TEST(NotificationCenter, PostsFromManyThreadsWhileObserversComeAndGo) {
    NotificationCenter center;
    std::atomic<int> steadyCalls = 0;
    std::atomic<int> churnCalls = 0;
    auto steady =
        center.addObserver("tick", nullptr, nullptr, [&](const Notification&) { ++steadyCalls; });
    constexpr int posters = 4;
    constexpr int postsEach = 500;
    std::atomic<bool> done = false;
    std::thread churn([&] {
        while (!done) {
            auto listener = std::make_shared<Listener>();
            center.addObserver(listener, &Listener::didFinish, "tick");
            auto token = center.addObserver("tick", nullptr, nullptr,
                                            [&](const Notification&) { ++churnCalls; });
            center.removeObserver(token);
            center.removeObserver(listener.get());
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < posters; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < postsEach; ++i)
                center.post("tick");
        });
    for (auto& thread : threads)
        thread.join();
    done = true;
    churn.join();
    EXPECT_EQ(steadyCalls, posters * postsEach);
    center.removeObserver(steady);
}

} // namespace
} // namespace foundation
