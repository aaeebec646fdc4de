/*
 * Runs the process's main queue: any thread posts tasks into a locked deque, and the thread that
 * owns the queue runs them through drain(). The owner is the thread that called
 * bindToCurrentThread(), else the first to call drain(). run(), runUntil() and runUntilSettled()
 * are loops over drain() that sleep on the queue's condition variable between passes, and the
 * queue reports its waiting tasks to the activity registry.
 */
#include "dispatch/MainLoop.h"

#include "dispatch/Activity.h"
#include "dispatch/Queue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace dispatch {
namespace {

class MainQueue final : public Queue, public activity::Source {
public:
    MainQueue() { activity::add(*this, label_); }

    void async(Task task) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        activity::noteStarted();
        posted_.notify_all();
    }
    std::string busy() const override {
        std::lock_guard lock(mutex_);
        return tasks_.empty() ? std::string() : std::to_string(tasks_.size()) + " queued";
    }
    const std::string& label() const override { return label_; }
    bool isMain() const override { return true; }

    void bindIfUnbound() {
        std::thread::id none;
        // Replaces only an unset id, so a thread bound by bind() keeps the queue.
        owner_.compare_exchange_strong(none, std::this_thread::get_id());
    }
    void bind() { owner_.store(std::this_thread::get_id()); }
    bool isOwner() const { return owner_.load() == std::this_thread::get_id(); }

    bool runOne() {
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty())
                return false;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Runs outside the lock, so a task may post further tasks; drain() picks those up in the
        // same call.
        task();
        return true;
    }

    // Waits until a task is posted, stop() is called or the time passes.
    void waitForWork(std::chrono::duration<double> limit) {
        std::unique_lock lock(mutex_);
        posted_.wait_for(lock, limit, [this] { return !tasks_.empty() || stopped_; });
    }

    void setStopped(bool stopped) {
        std::lock_guard lock(mutex_);
        stopped_ = stopped;
        posted_.notify_all();
    }
    bool stopped() {
        std::lock_guard lock(mutex_);
        return stopped_;
    }

private:
    std::string label_ = "main";
    std::atomic<std::thread::id> owner_{};
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    // Guarded by mutex_.
    std::deque<Task> tasks_;
    bool stopped_ = false;
};

MainQueue& mainQueue() {
    // Leaked so the queue outlives static destructors, and owned by a shared_ptr so
    // shared_from_this works on it, as Group::notify needs.
    static auto* queue = new std::shared_ptr<MainQueue>(std::make_shared<MainQueue>());
    return **queue;
}

} // namespace

Queue& Queue::main() {
    return mainQueue();
}

bool isMainThread() {
    return mainQueue().isOwner();
}

namespace mainloop {

void bindToCurrentThread() {
    mainQueue().bind();
}

int drain() {
    mainQueue().bindIfUnbound();
    int count = 0;
    while (mainQueue().runOne())
        ++count;
    return count;
}

bool runUntil(const std::function<bool()>& predicate, double realTimeout) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + duration<double>(realTimeout);
    for (;;) {
        drain();
        if (predicate())
            return true;
        const auto left = deadline - steady_clock::now();
        if (left <= steady_clock::duration::zero())
            return false;
        // Predicates may watch state that background threads change without posting.
        mainQueue().waitForWork(std::min<duration<double>>(left, milliseconds(5)));
    }
}

std::string runUntilSettled(double realCeiling) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + duration<double>(realCeiling);
    bool idleOnce = false;
    unsigned long long changesWhenIdle = 0;
    for (;;) {
        drain();
        const unsigned long long changesBefore = activity::changes();
        std::string busy = activity::describeBusy();
        // Settling takes two idle looks in a row with no start between them: if the first idle
        // look reads changes as 7 and the second still reads 7, it returns; had work started,
        // changes reads 8, so the loop keeps that 8 and looks again.
        if (busy.empty() && idleOnce && activity::changes() == changesWhenIdle)
            return {};
        // A first idle look, or one that raced work starting, is looked at once more at once.
        idleOnce = busy.empty();
        changesWhenIdle = changesBefore;
        if (steady_clock::now() >= deadline)
            return busy.empty() ? std::string("work kept starting") : busy;
        // Busy work gets up to 1 ms to post before the next look.
        if (!idleOnce)
            mainQueue().waitForWork(
                std::min<duration<double>>(deadline - steady_clock::now(), milliseconds(1)));
    }
}

void run() {
    // Cleared first so that an earlier stop() does not end this run at once.
    mainQueue().setStopped(false);
    while (!mainQueue().stopped()) {
        drain();
        // Wakes at least once a second even when nothing is posted.
        mainQueue().waitForWork(std::chrono::seconds(1));
    }
}

void stop() {
    mainQueue().setStopped(true);
}

} // namespace mainloop
} // namespace dispatch
