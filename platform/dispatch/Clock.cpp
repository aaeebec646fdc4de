#include "dispatch/Clock.h"

#include "dispatch/Activity.h"
#include "dispatch/MainLoop.h"
#include "dispatch/ThreadPool.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace dispatch {
namespace {

class SteadyClock final : public Clock {
public:
    double now() const override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    bool isManual() const override { return false; }
};

class ManualClock final : public Clock {
public:
    double now() const override { return now_.load(); }
    bool isManual() const override { return true; }
    void set(double seconds) { now_.store(seconds); }

private:
    std::atomic<double> now_{0.0};
};

// Clocks are leaked like the timer thread that reads them, so exit never destroys one under it.
SteadyClock& steadyClock() {
    static auto* steady = new SteadyClock;
    return *steady;
}

struct Scheduled {
    std::shared_ptr<Queue> queue;
    Task task;
};

// Delayed tasks in due order (ties in the order they were scheduled). On steady time a thread
// hands each one to its queue when it falls due; on manual time advance() does. Work counts as
// busy once it is due and until its queue has it; work due later does not.
class Timers final : public activity::Source {
public:
    static Timers& shared() {
        static auto* timers = new Timers; // leaked: its thread outlives static destructors
        return *timers;
    }

    Clock& clock() { return *clock_.load(); }

    void install(Clock* clock) {
        std::lock_guard lock(mutex_);
        clock_.store(clock);
        pending_.clear();
        changed_.notify_all();
    }

    void schedule(double due, std::shared_ptr<Queue> queue, Task task) {
        std::lock_guard lock(mutex_);
        pending_.emplace(Key{due, nextSequence_++}, Scheduled{std::move(queue), std::move(task)});
        startThreadOnce();
        changed_.notify_all();
    }

    // Takes the earliest task due at or before the time, if any.
    std::optional<std::pair<double, Scheduled>> takeDue(double time) {
        std::lock_guard lock(mutex_);
        if (pending_.empty() || pending_.begin()->first.due > time)
            return std::nullopt;
        auto node = pending_.extract(pending_.begin());
        return std::pair{node.key().due, std::move(node.mapped())};
    }

    std::string busy() const override {
        std::lock_guard lock(mutex_);
        const double now = clock_.load()->now();
        int due = handedOver_;
        for (auto it = pending_.begin(); it != pending_.end() && it->first.due <= now; ++it)
            ++due;
        return due == 0 ? std::string() : std::to_string(due) + " due";
    }

private:
    struct Key {
        double due;
        long long sequence;
        bool operator<(const Key& other) const {
            return due != other.due ? due < other.due : sequence < other.sequence;
        }
    };

    void startThreadOnce() {
        if (threadStarted_)
            return;
        threadStarted_ = true;
        std::thread([this] { fireOnSteadyTime(); }).detach();
    }

    void fireOnSteadyTime() {
        std::unique_lock lock(mutex_);
        for (;;) {
            Clock& current = *clock_.load();
            if (current.isManual() || pending_.empty()) {
                changed_.wait(lock);
                continue;
            }
            double wait = pending_.begin()->first.due - current.now();
            if (wait > 0) {
                changed_.wait_for(lock, std::chrono::duration<double>(wait));
                continue;
            }
            auto node = pending_.extract(pending_.begin());
            ++handedOver_;
            lock.unlock();
            node.mapped().queue->async(std::move(node.mapped().task));
            lock.lock();
            --handedOver_;
        }
    }

    Timers() {
        clock_.store(&steadyClock());
        activity::add(*this, "timers");
    }

    std::atomic<Clock*> clock_{nullptr};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_.
    std::map<Key, Scheduled> pending_;
    int handedOver_ = 0; // taken off pending_ on steady time, not yet on their queue
    long long nextSequence_ = 0;
    bool threadStarted_ = false;
};

ManualClock& manualClock() {
    static auto* manual = new ManualClock;
    return *manual;
}

} // namespace

Clock& clock() {
    return Timers::shared().clock();
}

void installSteadyClock() {
    Timers::shared().install(&steadyClock());
}

void installManualClock() {
    manualClock().set(0.0);
    Timers::shared().install(&manualClock());
}

void advance(double seconds) {
    assert(clock().isManual() && "advance() needs the manual clock");
    assert(isMainThread() && "advance() runs main-queue work and belongs to the main thread");
    ManualClock& manual = manualClock();
    const double target = manual.now() + seconds;
    mainloop::drain();
    while (auto due = Timers::shared().takeDue(target)) {
        if (due->first > manual.now())
            manual.set(due->first);
        due->second.queue->async(std::move(due->second.task));
        mainloop::drain();
    }
    manual.set(target);
    mainloop::drain();
}

namespace detail {
void scheduleAt(double due, std::shared_ptr<Queue> queue, Task task) {
    Timers::shared().schedule(due, std::move(queue), std::move(task));
}
} // namespace detail

} // namespace dispatch
