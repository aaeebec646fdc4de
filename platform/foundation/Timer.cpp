#include "foundation/Timer.h"

#include "dispatch/Clock.h"
#include "dispatch/Queue.h"

#include <algorithm>
#include <cassert>

namespace foundation {

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Block block) {
    assert(dispatch::isMainThread() && "timers belong to the main run loop");
    auto timer = std::make_shared<Timer>(Key{}, interval, repeats, std::move(block));
    timer->nextDue_ = dispatch::clock().now() + timer->interval_;
    timer->scheduleNext();
    return timer;
}

Timer::Timer(Key, double interval, bool repeats, Block block)
    : interval_(std::max(interval, 0.0001)), repeats_(repeats), block_(std::move(block)) {}

void Timer::invalidate() {
    valid_ = false;
    block_ = nullptr;
}

void Timer::fire() {
    if (!valid_)
        return;
    runBlock();
    if (!repeats_)
        invalidate();
}

// The pending task holds the timer, which is how the run loop keeps it alive.
void Timer::scheduleNext() {
    const double delay = std::max(nextDue_ - dispatch::clock().now(), 0.0);
    dispatch::Queue::main().asyncAfter(delay, [self = shared_from_this()] {
        if (!self->valid_)
            return;
        // Firings missed while the run loop was busy are skipped, not run back to back.
        const double now = dispatch::clock().now();
        do
            self->nextDue_ += self->interval_;
        while (self->nextDue_ <= now);
        self->fire();
        if (self->valid_)
            self->scheduleNext();
    });
}

// The block may invalidate the timer, which clears block_, so it runs from a local copy.
void Timer::runBlock() {
    Block block = block_;
    if (block)
        block(*this);
}

} // namespace foundation
