#include "dispatch/MainLoop.h"

#include "dispatch/Queue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace dispatch {
namespace {

class MainQueue final : public Queue {
public:
    void async(Task task) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        posted_.notify_all();
    }
    const std::string& label() const override { return label_; }
    bool isMain() const override { return true; }

    void bindIfUnbound() {
        std::thread::id none;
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
    std::mutex mutex_;
    std::condition_variable posted_;
    // Guarded by mutex_.
    std::deque<Task> tasks_;
    bool stopped_ = false;
};

MainQueue& mainQueue() {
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

void run() {
    mainQueue().setStopped(false);
    while (!mainQueue().stopped()) {
        drain();
        mainQueue().waitForWork(std::chrono::seconds(1));
    }
}

void stop() {
    mainQueue().setStopped(true);
}

} // namespace mainloop
} // namespace dispatch
