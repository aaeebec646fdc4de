#include "dispatch/ThreadPool.h"

#include <thread>

namespace dispatch::detail {

void ThreadPool::post(Task task) {
    std::unique_lock lock(mutex_);
    tasks_.push_back(std::move(task));
    ready_.notify_one();
    // An idle thread that was woken but has not run yet still counts as idle, so it is the
    // waiting tasks that must outnumber the idle threads: comparing idle threads with zero let
    // two tasks posted in a row share one thread, and a blocking first one starved the second.
    if (tasks_.size() > static_cast<std::size_t>(idle_) && threads_ < maxThreads_) {
        ++threads_;
        std::thread([this] { work(); }).detach();
    }
}

int ThreadPool::idleThreads() {
    std::lock_guard lock(mutex_);
    return idle_;
}

void ThreadPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        ready_.wait(lock, [this] { return !tasks_.empty(); });
        --idle_;
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        task = nullptr; // release captures before taking the lock again
        lock.lock();
    }
}

namespace {
thread_local const Queue* currentQueue = nullptr;
}

CurrentQueueScope::CurrentQueueScope(const Queue* queue) : previous_(currentQueue) {
    currentQueue = queue;
}

CurrentQueueScope::~CurrentQueueScope() {
    currentQueue = previous_;
}

bool CurrentQueueScope::isRunning(const Queue* queue) {
    return currentQueue == queue;
}

} // namespace dispatch::detail
