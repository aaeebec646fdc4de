#pragma once

#include <memory>

namespace dispatch {

// The time every delayed task, timer, animation and player follows, in seconds from an arbitrary
// start. The app runs on steady time; tests install a manual clock and move it themselves.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual double now() const = 0;
    [[nodiscard]] virtual bool isManual() const = 0;
};

// The process-wide clock. Installing a clock drops every pending delayed task.
Clock& clock();
void installSteadyClock();
void installManualClock();

// Moves the manual clock forward, firing what falls due in due order; main-queue work that falls
// due runs before this returns. Call it on the main thread with a manual clock installed.
void advance(double seconds);

} // namespace dispatch
