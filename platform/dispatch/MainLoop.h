#pragma once

#include <functional>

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

// Runs the loop until stop() is called (the app's main).
void run();
void stop();

} // namespace mainloop
} // namespace dispatch
