#pragma once

#include "graphics/Geometry.h"

#include <memory>

namespace ui {

class View;
class Window;

enum class TouchPhase { began, moved, stationary, ended, cancelled };

// One finger on the screen. The location is kept in window coordinates, so a touch reads the
// same whichever view asks; location(in:) converts it.
struct Touch {
    TouchPhase phase = TouchPhase::began;
    graphics::Point locationInWindow;
    int tapCount = 1;
    double timestamp = 0;
    // The view the touch began in (found by hit testing); it keeps every later phase.
    std::weak_ptr<View> view;
    std::weak_ptr<Window> window;

    // The location in the view's coordinates; in window coordinates when the view is null.
    [[nodiscard]] graphics::Point location(const View* inView) const;
};

} // namespace ui
