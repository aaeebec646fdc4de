#pragma once

#include "graphics/Geometry.h"
#include "ui/SwipeGestureRecognizer.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class KeyInput;
class ScrollView;
class View;
class Window;

// Drives a window as a user would, for tests (and the desktop front end): touches go through
// hit testing and the gesture recognisers, so a hidden, transparent, non-interactive or
// covered view cannot be touched. Each gesture ends with the main queue drained, so what it
// queued has run. Where a gesture takes time (a drag with a duration), a manual main clock is
// advanced between its moves.
class InputDriver {
public:
    explicit InputDriver(std::shared_ptr<Window> window);

    // Taps the centre of the view. True when the touch reached the view (or one
    // of its subviews).
    bool tap(const View& view);
    // Several taps in quick succession (a double tap is 2).
    bool tap(const View& view, int taps);
    // Taps a point in window coordinates; returns the view that took the touch, or null.
    std::shared_ptr<View> tap(graphics::Point location, int tapCount = 1);
    // Drags from one point to another (window coordinates) in `steps` moves.
    std::shared_ptr<View> drag(graphics::Point from, graphics::Point to, int steps = 5);
    // Drags one finger along the path (window coordinates), its moves spread over `duration`
    // seconds.
    std::shared_ptr<View> drag(const std::vector<graphics::Point>& path, double duration);
    // A quick stroke of `distance` points from the view's centre.
    bool swipe(const View& view, SwipeDirection direction, double distance = 150);
    // Two fingers about the view's centre, 100 points apart, moving to 100 × scale apart.
    bool pinch(const View& view, double scale, int steps = 5);
    // Two fingers about the view's centre, turning by `radians` (positive clockwise).
    bool rotate(const View& view, double radians, int steps = 5);
    // Drags the scroll view's content by `delta` (held inside the content).
    void scroll(ScrollView& view, graphics::Point delta, int steps = 5);

    // Touches by hand, to stop a gesture half way or cancel it: fingers down (the point between
    // them is hit tested), moved, lifted or cancelled (as when a call comes in).
    std::shared_ptr<View> touchDown(const std::vector<graphics::Point>& fingers);
    void touchMove(const std::vector<graphics::Point>& fingers);
    void touchUp();
    void cancelTouches();

    // The keyboard: to the first responder when it takes text; false when nothing does.
    bool type(const std::string& text);
    bool pressReturn();
    bool deleteBackward();

    // The view tree as text, one view per line, indented by depth: class, identifier, frame,
    // alpha, hidden and text.
    [[nodiscard]] static std::string dump(const View& root);
    [[nodiscard]] std::string dump() const;

private:
    bool twoFingers(const View& view, double startRadius, double endRadius, double turn, int steps);
    [[nodiscard]] KeyInput* keyInput() const;

    std::shared_ptr<Window> window_;
    std::vector<graphics::Point> fingers_;
};

} // namespace ui
