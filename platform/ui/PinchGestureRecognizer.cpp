/*
 * Measures the distance between exactly two touches and multiplies the scale by each move's ratio
 * of new to previous distance. The gesture is treated as started once the distance has changed by
 * hysteresis from its start.
 */
#include "ui/PinchGestureRecognizer.h"

#include <cmath>

namespace ui {

namespace {

double spread(const std::vector<Touch>& touches) {
    // Callers check first that there are exactly two touches.
    const auto& first = touches[0].locationInWindow;
    const auto& second = touches[1].locationInWindow;
    return std::hypot(second.x - first.x, second.y - first.y);
}

} // namespace

std::shared_ptr<PinchGestureRecognizer>
PinchGestureRecognizer::make(const std::shared_ptr<Responder>& target, std::string action) {
    return makeWithTarget<PinchGestureRecognizer>(Key{}, target, std::move(action));
}

void PinchGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.size() != 2) {
        setState(GestureRecognizerState::failed);
        return;
    }
    startDistance_ = lastDistance_ = spread(touches);
}

void PinchGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    // Skips moves without two touches, and skips when the last distance is zero, so the ratio
    // never divides by zero.
    if (touches.size() != 2 || lastDistance_ <= 0)
        return;
    const double distance = spread(touches);
    // A spread going from 100 to 120 multiplies the scale by 1.2.
    scale_ *= distance / lastDistance_;
    lastDistance_ = distance;
    // The test uses the change in distance from the start, not the scale.
    moveContinuous(std::abs(distance - startDistance_) >= hysteresis);
}

void PinchGestureRecognizer::touchesEnded(const std::vector<Touch>&) {
    endContinuous();
}

void PinchGestureRecognizer::reset() {
    GestureRecognizer::reset();
    // The scale returns to 1 for the next gesture, and zero distances leave touchesMoved skipping
    // until touchesBegan measures again.
    scale_ = 1;
    startDistance_ = lastDistance_ = 0;
}

} // namespace ui
