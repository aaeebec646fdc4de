#pragma once

#include "dispatch/Queue.h"

#include <deque>
#include <memory>
#include <mutex>

namespace dispatch {

// Lets pieces of work take turns: one turn is in progress at a time, and work that asks for a
// turn meanwhile waits, in the order it asked. A turn lasts from the start of its work until
// end() is called, which may be long after the work returned and on another thread; ending a
// turn starts the next waiting work, or, with none waiting, lets the next begin() run at once.
//
// Work that gets its turn at once runs inside begin(), on the caller's thread. Where waiting
// work runs is chosen when the turns are made: inside the end() that frees its turn, on that
// thread, or posted to a queue. Every function may be called from any thread; work never runs
// under the lock, so it may itself begin or end a turn.
class Turns {
public:
    // Waiting work starts inside the end() that frees its turn.
    Turns() = default;
    // Waiting work is posted to the queue when the turn before it ends.
    explicit Turns(Queue& next);

    // Runs the work at once when no turn is in progress; otherwise it waits its turn.
    void begin(Task work);
    // Ends the turn in progress and starts the next waiting work. Without a turn in progress it
    // does nothing.
    void end();

private:
    std::shared_ptr<Queue> next_;

    std::mutex mutex_;
    // Guarded by mutex_.
    bool inProgress_ = false;
    std::deque<Task> waiting_;
};

} // namespace dispatch
