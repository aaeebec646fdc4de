/*
 * Drives a window with synthetic touches and keystrokes, and prints its view tree. Touches go
 * through the window's sendTouch and sendTouches, so hit testing and gesture recognisers run as
 * they do for real input. fingers_ remembers the last finger positions, so touchUp and
 * cancelTouches lift the fingers where they are. Gestures and key presses end by draining the main
 * loop, so queued work from their actions has run before the caller checks the result.
 */
#include "ui/InputDriver.h"

#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "ui/KeyInput.h"
#include "ui/ScrollView.h"
#include "ui/Window.h"

#include <cmath>
#include <cxxabi.h>
#include <iomanip>
#include <sstream>
#include <typeinfo>

namespace ui {

using graphics::Point;

namespace {

std::string className(const View& view) {
    // If demangling fails the mangled name is used. The buffer __cxa_demangle returns is
    // malloc-allocated, hence the std::free deleter.
    const char* mangled = typeid(view).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? readable.get() : mangled;
}

// One line per view, indented two spaces per depth; alpha is shown only when it is not 1, and
// subviews follow in order.
void dumpTree(std::ostringstream& out, const View& view, int depth) {
    const auto frame = view.frame();
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << className(view);
    if (!view.accessibilityIdentifier.empty())
        out << " #" << view.accessibilityIdentifier;
    out << " (" << frame.origin.x << ' ' << frame.origin.y << "; " << frame.size.width << " x "
        << frame.size.height << ')';
    if (view.alpha() != 1)
        out << " alpha=" << view.alpha();
    if (view.isHidden())
        out << " hidden";
    if (const auto text = view.debugText(); !text.empty())
        out << " \"" << text << '"';
    out << '\n';
    for (const auto& subview : view.subviews())
        dumpTree(out, *subview, depth + 1);
}

} // namespace

InputDriver::InputDriver(std::shared_ptr<Window> window) : window_(std::move(window)) {}

bool InputDriver::tap(const View& view) {
    return tap(view, 1);
}

bool InputDriver::tap(const View& view, int taps) {
    // Taps at the view's centre in window coordinates, numbering the taps so that two taps arrive
    // as a double tap. Later taps still run after a miss, but the result is true only if every
    // tap's hit view passes isDescendant(view).
    const auto point = view.convertToWindow(view.bounds().center());
    bool reached = true;
    for (int count = 1; count <= taps; ++count) {
        const auto hit = tap(point, count);
        reached = reached && hit && hit->isDescendant(view);
    }
    return reached;
}

std::shared_ptr<View> InputDriver::tap(Point location, int tapCount) {
    auto hit = window_->sendTouch(TouchPhase::began, location, tapCount);
    // When nothing was hit, no ended phase is sent.
    if (hit)
        window_->sendTouch(TouchPhase::ended, location, tapCount);
    dispatch::mainloop::drain();
    return hit;
}

std::shared_ptr<View> InputDriver::drag(Point from, Point to, int steps) {
    // A straight line from the start plus steps equal parts: from (0,0) to (10,0) in 2 steps gives
    // (0,0), (5,0), (10,0). Fewer than 1 step counts as 1, and there is no pause between moves.
    steps = std::max(1, steps);
    std::vector<Point> path{from};
    for (int step = 1; step <= steps; ++step) {
        const double fraction = static_cast<double>(step) / steps;
        path.push_back({from.x + (to.x - from.x) * fraction, from.y + (to.y - from.y) * fraction});
    }
    return drag(path, 0);
}

std::shared_ptr<View> InputDriver::drag(const std::vector<Point>& path, double duration) {
    if (path.empty())
        return nullptr;
    auto hit = touchDown({path.front()});
    if (!hit)
        return nullptr;
    // duration is split over the moves: 4 points over 0.3 seconds advance the clock by 0.1 before
    // each of the 3 moves, but only when the clock is manual.
    const double pause = path.size() > 1 ? duration / static_cast<double>(path.size() - 1) : 0;
    for (size_t index = 1; index < path.size(); ++index) {
        if (pause > 0 && dispatch::clock().isManual())
            dispatch::advance(pause);
        touchMove({path[index]});
    }
    touchUp();
    return hit;
}

bool InputDriver::swipe(const View& view, SwipeDirection direction, double distance) {
    const Point start = view.convertToWindow(view.bounds().center());
    Point end = start;
    switch (direction) {
    case SwipeDirection::right:
        end.x += distance;
        break;
    case SwipeDirection::left:
        end.x -= distance;
        break;
    case SwipeDirection::up:
        end.y -= distance;
        break;
    case SwipeDirection::down:
        end.y += distance;
        break;
    }
    // Five equal moves; true only if the hit view passes isDescendant(view).
    const auto hit = drag(start, end, 5);
    return hit && hit->isDescendant(view);
}

bool InputDriver::pinch(const View& view, double scale, int steps) {
    // The fingers start 50 points either side of the centre; scale 2 ends them 100 points either
    // side.
    return twoFingers(view, 50, 50 * scale, 0, steps);
}

bool InputDriver::rotate(const View& view, double radians, int steps) {
    return twoFingers(view, 50, 50, radians, steps);
}

bool InputDriver::twoFingers(const View& view, double startRadius, double endRadius, double turn,
                             int steps) {
    // The fingers sit opposite each other on a circle round the view's centre, and both radius and
    // angle are interpolated linearly: at fraction 0 with radius 50 they are at centre minus and
    // plus (50,0).
    const Point centre = view.convertToWindow(view.bounds().center());
    auto fingersAt = [&](double fraction) {
        const double radius = startRadius + (endRadius - startRadius) * fraction;
        const double angle = turn * fraction;
        const Point offset{radius * std::cos(angle), radius * std::sin(angle)};
        return std::vector<Point>{{centre.x - offset.x, centre.y - offset.y},
                                  {centre.x + offset.x, centre.y + offset.y}};
    };
    const auto hit = touchDown(fingersAt(0));
    if (!hit)
        return false;
    steps = std::max(1, steps);
    for (int step = 1; step <= steps; ++step)
        touchMove(fingersAt(static_cast<double>(step) / steps));
    touchUp();
    return hit->isDescendant(view);
}

void InputDriver::scroll(ScrollView& view, Point delta, int steps) {
    // Scrolls directly through scrollBy, without touches.
    view.scrollBy(delta, steps);
    dispatch::mainloop::drain();
}

std::shared_ptr<View> InputDriver::touchDown(const std::vector<Point>& fingers) {
    // Recorded so that touchUp lifts the same fingers.
    fingers_ = fingers;
    return window_->sendTouches(TouchPhase::began, fingers);
}

void InputDriver::touchMove(const std::vector<Point>& fingers) {
    fingers_ = fingers;
    window_->sendTouches(TouchPhase::moved, fingers);
}

void InputDriver::touchUp() {
    // Lifts at the last positions. Only lifting and cancelling drain the main loop; moves do not.
    window_->sendTouches(TouchPhase::ended, fingers_);
    fingers_.clear();
    dispatch::mainloop::drain();
}

void InputDriver::cancelTouches() {
    window_->sendTouches(TouchPhase::cancelled, fingers_);
    fingers_.clear();
    dispatch::mainloop::drain();
}

KeyInput* InputDriver::keyInput() const {
    // Keys reach only a first responder that implements KeyInput; otherwise this is null and the
    // key methods return false.
    return dynamic_cast<KeyInput*>(window_->firstResponder().get());
}

bool InputDriver::type(const std::string& text) {
    auto* input = keyInput();
    if (!input)
        return false;
    input->insertText(text);
    dispatch::mainloop::drain();
    return true;
}

bool InputDriver::pressReturn() {
    auto* input = keyInput();
    if (!input)
        return false;
    input->returnKey();
    dispatch::mainloop::drain();
    return true;
}

bool InputDriver::deleteBackward() {
    auto* input = keyInput();
    if (!input)
        return false;
    input->deleteBackward();
    dispatch::mainloop::drain();
    return true;
}

std::string InputDriver::dump(const View& root) {
    std::ostringstream out;
    // Six significant digits keep frame values short and the dump stable from run to run.
    out << std::setprecision(6);
    dumpTree(out, root, 0);
    return out.str();
}

std::string InputDriver::dump() const {
    return dump(*window_);
}

} // namespace ui
