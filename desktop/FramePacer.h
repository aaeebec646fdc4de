#pragma once

#include <limits>
#include <optional>

namespace desktop {

// When a window draws its next frame, in main-clock seconds. Frames are at least a display
// frame apart (60 a second): the next one is due at the first such slot after something changed
// what the screen shows (input, main-queue work), or when what was drawn changes by itself (its
// next change as the renderer reports it: every slot while animations run, less often for
// videos and spinners), never sooner than the slot. Nothing changed and nothing moving: no frame.
class FramePacer {
public:
    static constexpr double frameInterval = 1.0 / 60;

    // Something changed what the screen shows. A new pacer starts so: the first frame is due.
    void noteChange() { changed_ = true; }
    // A frame was drawn at `now`; what it shows changes by itself at `nextChange`, if ever.
    void frameDrawn(double now, std::optional<double> nextChange);

    // When the next frame is due; none while there is nothing new to draw.
    [[nodiscard]] std::optional<double> nextFrame() const;
    [[nodiscard]] bool isDue(double now) const;

private:
    bool changed_ = true;
    std::optional<double> nextChange_;
    // The first slot after the last frame.
    double nextSlot_ = -std::numeric_limits<double>::infinity();
};

} // namespace desktop
