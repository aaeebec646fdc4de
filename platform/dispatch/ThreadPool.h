#pragma once

#include "dispatch/Queue.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace dispatch::detail {

// A pool that starts another thread whenever more tasks wait than threads are idle, up to a
// cap, so tasks that block on I/O never starve the rest. Pools live for the whole process.
class ThreadPool {
public:
    explicit ThreadPool(int maxThreads) : maxThreads_(maxThreads) {}
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void post(Task task);
    // Threads waiting for a task now.
    [[nodiscard]] int idleThreads();

private:
    void work();

    const int maxThreads_;
    std::mutex mutex_;
    std::condition_variable ready_;
    // Guarded by mutex_.
    std::deque<Task> tasks_;
    int threads_ = 0;
    int idle_ = 0;
};

// Marks the calling thread as running a task of the queue for the task's duration.
class CurrentQueueScope {
public:
    explicit CurrentQueueScope(const Queue* queue);
    ~CurrentQueueScope();
    CurrentQueueScope(const CurrentQueueScope&) = delete;
    CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;

    static bool isRunning(const Queue* queue);

private:
    const Queue* previous_;
};

// Schedules a task on a queue once the process clock reaches the due time.
void scheduleAt(double due, std::shared_ptr<Queue> queue, Task task);

} // namespace dispatch::detail
