#pragma once

#include "ui/Animation.h"

namespace render {

// The eased progress at a linear fraction of one pass in [0, 1]: the timing's Bézier curve,
// or its spring (which may overshoot 1 on its way to rest).
[[nodiscard]] double easedFraction(const ui::AnimationTiming& timing, double linear);

// Where an animation stands `elapsed` seconds after it was added.
struct AnimationProgress {
    enum class Phase { waiting, running, finished };
    Phase phase = Phase::waiting;
    // The eased fraction of the pass under way (autoreverse runs it backwards).
    double fraction = 0;
};
[[nodiscard]] AnimationProgress progress(const ui::Animation& animation, double elapsed);

} // namespace render
