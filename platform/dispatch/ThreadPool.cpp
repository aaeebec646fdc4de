#include "dispatch/ThreadPool.h"

#include <thread>

namespace dispatch::detail {

void ThreadPool::post(Task task) {
    std::unique_lock lock(mutex_);
    tasks_.push_back(std::move(task));
    if (idle_ == 0 && threads_ < maxThreads_) {
        ++threads_;
        std::thread([this] { work(); }).detach();
    } else {
        ready_.notify_one();
    }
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
