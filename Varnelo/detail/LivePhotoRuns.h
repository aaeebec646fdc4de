#pragma once

#include <functional>

namespace dispatch {
class Turns;
} // namespace dispatch

namespace varnelo {

// Lets Live Photo runs of the options sheet take turns from the start of a conversion to the
// end of its save, so a second run's progress never mixes with the first's and the writer's
// one shared conversion is never asked for twice at once. Any thread.
class LivePhotoRuns {
public:
    using Run = std::function<void()>;

    // Starts the run at once when none is under way; otherwise it starts, on the thread that
    // ends the run before it, after all runs asked for earlier.
    static void begin(Run run);
    // The run under way is over.
    static void end();

private:
    static dispatch::Turns& turns();
};

} // namespace varnelo
