#pragma once

#include <functional>
#include <string>

namespace dispatch {

// The main queue's run loop. The thread that binds it is the main thread: the app's thread
// that runs ui::Application, or the test's own thread. Tasks run in the order they were posted.
namespace mainloop {

// Makes the calling thread the main thread. Until a thread binds, the first thread that pumps
// the loop (drain, runUntil, run) becomes it.
void bindToCurrentThread();

// Runs every task that is ready now, including those posted while draining. Returns the count.
int drain();

// Pumps the main queue until the predicate holds or realTimeout seconds of real time have
// passed; background work proceeds meanwhile. Returns the predicate's last value.
bool runUntil(const std::function<bool()>& predicate, double realTimeout = 10.0);

// Pumps the main queue until background work has settled: the main queue drained; no global,
// serial or concurrent queue task queued or running; nothing registered with dispatch::activity
// (HTTP transfers, URL-session tasks) in flight; no delayed work due on the clock (on the manual
// clock, work due later than now does not count). All of it must be seen idle twice in a row
// across drains, with nothing started in between. Returns "" once settled, or what was still busy
// ("global.default: 2 running, 1 queued; http: 1 running") when realCeiling seconds of real time
// have passed. Call it on the main thread.
[[nodiscard]] std::string runUntilSettled(double realCeiling = 30.0);

// Runs the loop until stop() is called (the app's main).
void run();
void stop();

} // namespace mainloop
} // namespace dispatch
