#include "Varnelo/detail/LivePhotoRuns.h"

#include "dispatch/Turns.h"

#include <utility>

namespace varnelo {

dispatch::Turns& LivePhotoRuns::turns() {
    // Never destroyed: runs may still end on the photo library's queue at exit.
    static auto* turns = new dispatch::Turns;
    return *turns;
}

void LivePhotoRuns::begin(Run run) {
    turns().begin(std::move(run));
}

void LivePhotoRuns::end() {
    turns().end();
}

} // namespace varnelo
