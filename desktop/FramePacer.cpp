/*
 * Works out when the next frame is due from a pending change, the renderer's next change and a
 * slot one sixtieth of a second after the last frame.
 */
#include "desktop/FramePacer.h"

#include <algorithm>

namespace desktop {

void FramePacer::frameDrawn(double now, std::optional<double> nextChange) {
    changed_ = false;
    nextChange_ = nextChange;
    nextSlot_ = now + frameInterval;
}

std::optional<double> FramePacer::nextFrame() const {
    // A frame drawn at 1.0 sets the slot to 1.0167; a next change at 1.5 then falls due at 1.5,
    // and a change at 1.01 waits for the slot.
    if (changed_)
        return nextSlot_;
    if (nextChange_)
        return std::max(*nextChange_, nextSlot_);
    return std::nullopt;
}

bool FramePacer::isDue(double now) const {
    const auto due = nextFrame();
    return due && now >= *due;
}

} // namespace desktop
