/*
 * Keeps a flag and a waiting list under one mutex; begin() and end() change them under the lock
 * and run or post work only after releasing it.
 */
#include "dispatch/Turns.h"

#include <utility>

namespace dispatch {

Turns::Turns(Queue& next) : next_(next.shared_from_this()) {}

void Turns::begin(Task work) {
    {
        std::lock_guard lock(mutex_);
        if (inProgress_) {
            waiting_.push_back(std::move(work));
            return;
        }
        inProgress_ = true;
    }
    work();
}

void Turns::end() {
    Task next;
    {
        std::lock_guard lock(mutex_);
        if (waiting_.empty()) {
            inProgress_ = false;
            return;
        }
        // inProgress_ stays true here, so the turn passes straight to this work and no concurrent
        // begin() can slip in ahead of it.
        next = std::move(waiting_.front());
        waiting_.pop_front();
    }
    if (next_)
        next_->async(std::move(next));
    else
        next();
}

} // namespace dispatch
