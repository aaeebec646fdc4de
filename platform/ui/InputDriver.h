#pragma once

#include "graphics/Geometry.h"

#include <memory>
#include <string>

namespace ui {

class View;
class Window;

// Drives a window as a user would, for tests (and the desktop front end): touches go through
// hit testing, so a hidden, transparent, non-interactive or covered view cannot be tapped.
// Each tap ends with the main queue drained, so what the tap queued has run.
class InputDriver {
public:
    explicit InputDriver(std::shared_ptr<Window> window);

    // Taps the centre of the view. True when the touch reached the view (or one
    // of its subviews).
    bool tap(const View& view);
    // Taps a point in window coordinates; returns the view that took the touch, or null.
    std::shared_ptr<View> tap(graphics::Point location);
    // Drags from one point to another (window coordinates) in `steps` moves.
    std::shared_ptr<View> drag(graphics::Point from, graphics::Point to, int steps = 5);

    // The view tree as text, one view per line, indented by depth: class, identifier, frame,
    // alpha, hidden and text.
    [[nodiscard]] static std::string dump(const View& root);
    [[nodiscard]] std::string dump() const;

private:
    std::shared_ptr<Window> window_;
};

} // namespace ui
