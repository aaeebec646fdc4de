/*
 * Tracks a pan's touch location in window coordinates and converts to a view's coordinates only
 * when translation or velocity is read. touchesBegan fixes the start and reference points. Each
 * touchesMoved updates the current point and velocity and passes whether the movement from the
 * start has reached hysteresis to moveContinuous. touchesEnded records the last point and ends the
 * gesture.
 */
#include "ui/PanGestureRecognizer.h"

#include "dispatch/Clock.h"
#include "ui/View.h"

#include <cmath>

namespace ui {

using graphics::Point;

namespace {

Point inView(Point windowPoint, const View* view) {
    // A null view means the window's coordinates, so the point is returned as is.
    return view ? view->convertFromWindow(windowPoint) : windowPoint;
}

Point difference(Point a, Point b) {
    return {a.x - b.x, a.y - b.y};
}

} // namespace

std::shared_ptr<PanGestureRecognizer>
PanGestureRecognizer::make(const std::shared_ptr<Responder>& target, std::string action) {
    return makeWithTarget<PanGestureRecognizer>(Key{}, target, std::move(action));
}

Point PanGestureRecognizer::translation(const View* view) const {
    return difference(inView(current_, view), inView(reference_, view));
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
    const Point current = inView(current_, view);
    // The reference is moved so that translation() now reads the given value. Passing (0, 0) makes
    // the current point the new reference.
    const Point reference{current.x - translation.x, current.y - translation.y};
    reference_ = view ? view->convertToWindow(reference) : reference;
}

Point PanGestureRecognizer::velocity(const View* view) const {
    // velocity_ is in points per second, so current_ minus velocity_ is where the touch would have
    // been one second earlier. Converting both points gives the velocity in the view's
    // coordinates.
    const Point before{current_.x - velocity_.x, current_.y - velocity_.y};
    return difference(inView(current_, view), inView(before, view));
}

void PanGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    const auto count = static_cast<int>(touches.size());
    // A touch count outside the allowed range fails at once.
    if (count < minimumNumberOfTouches || count > maximumNumberOfTouches) {
        setState(GestureRecognizerState::failed);
        return;
    }
    start_ = reference_ = current_ = location(nullptr);
    velocity_ = {};
    lastTime_ = dispatch::clock().now();
}

void PanGestureRecognizer::touchesMoved(const std::vector<Touch>&) {
    const Point now = location(nullptr);
    const double time = dispatch::clock().now();
    // A move with no clock advance since the last one keeps the old velocity, which avoids
    // dividing by zero.
    if (time > lastTime_) {
        const Point moved = difference(now, current_);
        velocity_ = {moved.x / (time - lastTime_), moved.y / (time - lastTime_)};
        lastTime_ = time;
    }
    current_ = now;
    const Point total = difference(now, start_);
    // For example, a movement of (6, 8) from the start is 10 points, enough to reach hysteresis.
    moveContinuous(std::hypot(total.x, total.y) >= hysteresis);
}

void PanGestureRecognizer::touchesEnded(const std::vector<Touch>&) {
    current_ = location(nullptr);
    endContinuous();
}

void PanGestureRecognizer::reset() {
    GestureRecognizer::reset();
    // Only the velocity is cleared here. The points are set again by the next touchesBegan.
    velocity_ = {};
}

} // namespace ui
