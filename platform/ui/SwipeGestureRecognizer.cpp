/*
 * Recognises a swipe by recording where the touches start and, on every move, measuring the
 * displacement from that point. The larger axis gives the stroke direction. The gesture is decided
 * only once the stroke has covered minimumDistance, recognised if it was straight enough and in a
 * permitted direction, otherwise failed. Ending the touches fails it.
 */
#include "ui/SwipeGestureRecognizer.h"

#include <cmath>

namespace ui {

std::shared_ptr<SwipeGestureRecognizer>
SwipeGestureRecognizer::make(const std::shared_ptr<Responder>& target, std::string action) {
    return makeWithTarget<SwipeGestureRecognizer>(Key{}, target, std::move(action));
}

void SwipeGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    // A wrong finger count fails at once; with the default of 1, a two-finger touch fails on its
    // first event.
    if (static_cast<int>(touches.size()) != numberOfTouchesRequired) {
        setState(GestureRecognizerState::failed);
        return;
    }
    // Start and later positions both come from location(nullptr), so the differences below share
    // one coordinate space.
    start_ = location(nullptr);
}

void SwipeGestureRecognizer::touchesMoved(const std::vector<Touch>&) {
    const auto now = location(nullptr);
    const double dx = now.x - start_.x;
    const double dy = now.y - start_.y;
    // Ties count as horizontal: dx = 30, dy = -30 is a horizontal stroke.
    const bool horizontal = std::abs(dx) >= std::abs(dy);
    const double along = horizontal ? std::abs(dx) : std::abs(dy);
    const double across = horizontal ? std::abs(dy) : std::abs(dx);
    // Short strokes leave the state unchanged, so later moves can still reach the threshold.
    if (along < minimumDistance)
        return;
    const SwipeDirection stroke = horizontal
                                      ? (dx > 0 ? SwipeDirection::right : SwipeDirection::left)
                                      : (dy > 0 ? SwipeDirection::down : SwipeDirection::up);
    // Sideways drift may be at most half the travel: dx = 60, dy = 25 is straight (25 <= 30) and a
    // right stroke, while dy = 35 fails.
    const bool straight = across <= along / 2;
    setState(straight && contains(direction, stroke) ? GestureRecognizerState::recognized
                                                     : GestureRecognizerState::failed);
}

void SwipeGestureRecognizer::touchesEnded(const std::vector<Touch>&) {
    // Sets failed on every end, whether or not a move already decided the gesture.
    setState(GestureRecognizerState::failed);
}

} // namespace ui
