/*
 * Tracks the angle of the line from the first touch to the second, adding each move's shortest
 * turn both to the rotation and to a running total that decides whether the continuous gesture has
 * passed its threshold.
 */
#include "ui/RotationGestureRecognizer.h"

#include <cmath>
#include <numbers>

namespace ui {

namespace {

double angleOf(const std::vector<Touch>& touches) {
    const auto& first = touches[0].locationInWindow;
    const auto& second = touches[1].locationInWindow;
    // atan2 gives an angle in (-π, π]; callers must pass at least two touches.
    return std::atan2(second.y - first.y, second.x - first.x);
}

// The shortest turn between two angles, so crossing ±π is not a full turn.
double turnBetween(double from, double to) {
    // std::remainder rounds to the nearest full turn: from 3.1 to -3.1 the raw difference -6.2
    // becomes about 0.083, a small turn rather than almost a full one.
    return std::remainder(to - from, 2 * std::numbers::pi);
}

} // namespace

std::shared_ptr<RotationGestureRecognizer>
RotationGestureRecognizer::make(const std::shared_ptr<Responder>& target, std::string action) {
    return makeWithTarget<RotationGestureRecognizer>(Key{}, target, std::move(action));
}

void RotationGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    // Any count but two fails the recogniser at once.
    if (touches.size() != 2) {
        setState(GestureRecognizerState::failed);
        return;
    }
    lastAngle_ = angleOf(touches);
}

void RotationGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    // A move with another count is ignored and lastAngle_ is kept.
    if (touches.size() != 2)
        return;
    const double angle = angleOf(touches);
    const double turn = turnBetween(lastAngle_, angle);
    lastAngle_ = angle;
    rotation_ += turn;
    // turned_ is not touched by setRotation, so the threshold is measured from the start of the
    // touches.
    turned_ += turn;
    moveContinuous(std::abs(turned_) >= threshold);
}

void RotationGestureRecognizer::touchesEnded(const std::vector<Touch>&) {
    endContinuous();
}

void RotationGestureRecognizer::reset() {
    GestureRecognizer::reset();
    rotation_ = turned_ = lastAngle_ = 0;
}

} // namespace ui
