/*
 * Implements the global, serial and concurrent queues on top of ThreadPool. Every task ends up
 * posted to one of five process-wide pools, one per quality of service, and serial and concurrent
 * queues always use the default-quality pool. Each queue reports its work to an activity::Counter
 * under its label: queue() when a task is posted, then start() and finish() around running it.
 * While a task runs, a CurrentQueueScope on its thread names its queue, which is what isCurrent()
 * and sync() read; delayed work goes to detail::scheduleAt with a due time from dispatch::clock().
 */
#include "dispatch/Queue.h"

#include "dispatch/Activity.h"
#include "dispatch/Clock.h"
#include "dispatch/ThreadPool.h"

#include <array>
#include <deque>
#include <future>
#include <mutex>

namespace dispatch {
namespace {

using detail::CurrentQueueScope;
using detail::ThreadPool;

// Thread cap for each of the five pools; once a pool reaches it, further tasks wait in that pool's
// list.
constexpr int maxThreadsPerPool = 64;

ThreadPool& poolFor(QualityOfService quality) {
    // Leaked on purpose: pool threads may still run while static destructors do.
    static auto* pools = new std::array<ThreadPool*, 5>{
        new ThreadPool(maxThreadsPerPool), new ThreadPool(maxThreadsPerPool),
        new ThreadPool(maxThreadsPerPool), new ThreadPool(maxThreadsPerPool),
        new ThreadPool(maxThreadsPerPool)};
    // The enum's declaration order is the index: background is 0, userInteractive is 4.
    return *(*pools)[static_cast<size_t>(quality)];
}

// Runs a queue's task on a pool thread, counted as running until its captures are gone:
// destroying them may post more work, which must be counted before this task stops counting.
void runCounted(activity::Counter& activity, const Queue* queue, Task& task) {
    activity.start();
    {
        // The scope stays open across both the call and the release of the captures, so work
        // posted from capture destructors still sees this queue as current.
        CurrentQueueScope scope(queue);
        task();
        task = nullptr;
    }
    activity.finish();
}

class GlobalQueue final : public Queue {
public:
    GlobalQueue(QualityOfService quality, std::string label)
        : quality_(quality), label_(std::move(label)), activity_(label_) {}

    void async(Task task) override {
        // Counted as queued when posted, before any pool thread picks the task up.
        activity_.queue();
        // Capturing the raw this is enough here because the global queues are leaked in global()
        // and never destroyed.
        poolFor(quality_).post(
            [this, task = std::move(task)]() mutable { runCounted(activity_, this, task); });
    }
    const std::string& label() const override { return label_; }

private:
    QualityOfService quality_;
    std::string label_;
    activity::Counter activity_;
};

class ConcurrentQueue final : public Queue {
public:
    explicit ConcurrentQueue(std::string label) : label_(std::move(label)), activity_(label_) {}

    void async(Task task) override {
        activity_.queue();
        poolFor(QualityOfService::defaultQuality)
            .post([self = shared_from_this(), task = std::move(task)]() mutable {
                auto& queue = static_cast<ConcurrentQueue&>(*self);
                runCounted(queue.activity_, &queue, task);
            });
    }
    const std::string& label() const override { return label_; }

private:
    std::string label_;
    activity::Counter activity_;
};

// Runs its tasks one at a time, in order, borrowing a pool thread while it has work.
class SerialQueue final : public Queue {
public:
    explicit SerialQueue(std::string label) : label_(std::move(label)), activity_(label_) {}

    void async(Task task) override {
        std::lock_guard lock(mutex_);
        activity_.queue();
        tasks_.push_back(std::move(task));
        // Only one drain is posted at a time per queue: tasks added while it runs are picked up by
        // its loop, which keeps their order and borrows at most one pool thread.
        if (!draining_) {
            draining_ = true;
            poolFor(QualityOfService::defaultQuality).post([self = shared_from_this()] {
                static_cast<SerialQueue&>(*self).drain();
            });
        }
    }
    const std::string& label() const override { return label_; }

private:
    void drain() {
        CurrentQueueScope scope(this);
        for (;;) {
            Task task;
            {
                std::lock_guard lock(mutex_);
                if (tasks_.empty()) {
                    // Clearing the flag under the same lock that async() checks means a task
                    // pushed right after this check starts a fresh drain instead of being left in
                    // tasks_.
                    draining_ = false;
                    return;
                }
                task = std::move(tasks_.front());
                tasks_.pop_front();
                // Called while the lock is still held, so the task is marked started before
                // async() can touch this queue's list again.
                activity_.start();
            }
            task();
            task = nullptr; // captures may post work as they go, counted before this finishes
            activity_.finish();
        }
    }

    std::string label_;
    activity::Counter activity_;
    std::mutex mutex_;
    // Guarded by mutex_.
    std::deque<Task> tasks_;
    bool draining_ = false;
};

std::shared_ptr<Queue> makeGlobal(QualityOfService quality) {
    static constexpr std::array labels = {"global.background", "global.utility", "global.default",
                                          "global.user-initiated", "global.user-interactive"};
    // Labels are indexed the same way as the pools, by the enum's order.
    return std::make_shared<GlobalQueue>(quality, labels[static_cast<size_t>(quality)]);
}

} // namespace

Queue& Queue::global(QualityOfService quality) {
    // Leaked like the pools; being made by make_shared lets asyncAfter call shared_from_this on a
    // global queue.
    static auto* queues = new std::array<std::shared_ptr<Queue>, 5>{
        makeGlobal(QualityOfService::background), makeGlobal(QualityOfService::utility),
        makeGlobal(QualityOfService::defaultQuality), makeGlobal(QualityOfService::userInitiated),
        makeGlobal(QualityOfService::userInteractive)};
    return *(*queues)[static_cast<size_t>(quality)];
}

std::shared_ptr<Queue> Queue::makeSerial(std::string label) {
    return std::make_shared<SerialQueue>(std::move(label));
}

std::shared_ptr<Queue> Queue::makeConcurrent(std::string label) {
    return std::make_shared<ConcurrentQueue>(std::move(label));
}

void Queue::asyncAfter(double seconds, Task task) {
    // A zero or negative delay, as in asyncAfter(0, t) or asyncAfter(-1, t), posts at once without
    // reading the clock.
    if (seconds <= 0) {
        async(std::move(task));
        return;
    }
    // The due time is absolute on dispatch::clock(), e.g. now 5.0 plus 2 seconds gives 7.0; the
    // shared pointer keeps the queue alive until then.
    detail::scheduleAt(clock().now() + seconds, shared_from_this(), std::move(task));
}

void Queue::sync(Task task) {
    // Runs inline when already on this queue, except inside a serial queue's own task: the main
    // queue and global or concurrent queues can run it here, while a serial queue's task is posted
    // and waited for.
    if (isCurrent() && (isMain() || dynamic_cast<const SerialQueue*>(this) == nullptr)) {
        task();
        return;
    }
    std::promise<void> done;
    // Capturing by reference holds only because this thread waits below until the task has set the
    // promise.
    async([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

bool Queue::isCurrent() const {
    // The main queue is matched by thread; every other queue by the innermost CurrentQueueScope
    // open on this thread.
    return isMain() ? isMainThread() : CurrentQueueScope::isRunning(this);
}

} // namespace dispatch
