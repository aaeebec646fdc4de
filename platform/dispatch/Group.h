#pragma once

#include "dispatch/Queue.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace dispatch {

// Tracks a set of pieces of work; notifies or wakes waiters when the count falls to zero.
class Group {
public:
    void enter();
    void leave();
    void async(Queue& queue, Task task);
    // Runs the task on the queue once every entered piece has left (at once if none is open).
    void notify(Queue& queue, Task task);
    // Waits at most seconds of real time; true when the group emptied.
    bool wait(double seconds);

private:
    std::mutex mutex_;
    std::condition_variable emptied_;
    // Guarded by mutex_.
    int open_ = 0;
    std::vector<std::pair<std::shared_ptr<Queue>, Task>> notifications_;
};

} // namespace dispatch
