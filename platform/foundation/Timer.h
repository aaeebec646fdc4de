#pragma once

#include <functional>
#include <memory>

namespace foundation {

// A timer on the main run loop, following dispatch::clock() (tests move it with
// dispatch::advance). The run loop keeps a scheduled timer alive until it is invalidated, so
// a caller may hold it weakly. A repeating timer fires at start + n × interval (a late firing
// does not shift later ones, and firings missed while the run loop was busy are skipped); a
// one-shot timer invalidates itself when it fires. Main thread only.
class Timer : public std::enable_shared_from_this<Timer> {
    struct Key {
        explicit Key() = default;
    };

public:
    using Block = std::function<void(Timer&)>;

    // Fires first after interval seconds (at least 0.1 ms, as on the platform).
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Block block);
    Timer(Key, double interval, bool repeats, Block block);

    // Stops the timer for good and releases its block (and what the block holds). Safe from
    // inside the block.
    void invalidate();
    [[nodiscard]] bool isValid() const { return valid_; }
    // Runs the block now; a one-shot timer is then invalidated, a repeating one keeps its
    // schedule.
    void fire();

    [[nodiscard]] double timeInterval() const { return interval_; }

private:
    void scheduleNext();
    void runBlock();

    const double interval_;
    const bool repeats_;
    Block block_;
    bool valid_ = true;
    double nextDue_ = 0;
};

} // namespace foundation
