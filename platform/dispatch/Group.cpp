/*
 * Counts open pieces of work under one mutex: enter() and async() raise the count, and leave()
 * lowers it and, at zero, posts every saved notify() task and wakes wait(). async() wraps the task
 * so that it leaves after running.
 */
#include "dispatch/Group.h"

#include <cassert>
#include <chrono>

namespace dispatch {

void Group::enter() {
    std::lock_guard lock(mutex_);
    ++open_;
}

void Group::leave() {
    std::vector<std::pair<std::shared_ptr<Queue>, Task>> ready;
    {
        std::lock_guard lock(mutex_);
        assert(open_ > 0 && "Group::leave() without a matching enter()");
        if (--open_ > 0)
            return;
        ready.swap(notifications_);
        emptied_.notify_all();
    }
    // Posted after the lock is released, so queue->async never runs while mutex_ is held.
    for (auto& [queue, task] : ready)
        queue->async(std::move(task));
}

void Group::async(Queue& queue, Task task) {
    enter();
    queue.async([this, task = std::move(task)] {
        task();
        leave();
    });
}

void Group::notify(Queue& queue, Task task) {
    {
        std::lock_guard lock(mutex_);
        if (open_ > 0) {
            notifications_.emplace_back(queue.shared_from_this(), std::move(task));
            return;
        }
    }
    queue.async(std::move(task));
}

bool Group::wait(double seconds) {
    std::unique_lock lock(mutex_);
    return emptied_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [this] { return open_ == 0; });
}

} // namespace dispatch
