#include "ui/RotationGestureRecognizer.h"

#include <cmath>
#include <numbers>

namespace ui {

namespace {

double angleOf(const std::vector<Touch>& touches) {
    const auto& first = touches[0].locationInWindow;
    const auto& second = touches[1].locationInWindow;
    return std::atan2(second.y - first.y, second.x - first.x);
}

// The shortest turn between two angles, so crossing ±π is not a full turn.
double turnBetween(double from, double to) {
    return std::remainder(to - from, 2 * std::numbers::pi);
}

} // namespace

std::shared_ptr<RotationGestureRecognizer>
RotationGestureRecognizer::make(const std::shared_ptr<Responder>& target, std::string action) {
    auto recognizer = std::make_shared<RotationGestureRecognizer>(Key{});
    if (target)
        recognizer->addTarget(target, std::move(action));
    return recognizer;
}

void RotationGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.size() != 2) {
        setState(GestureRecognizerState::failed);
        return;
    }
    lastAngle_ = angleOf(touches);
}

void RotationGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    if (touches.size() != 2)
        return;
    const double angle = angleOf(touches);
    const double turn = turnBetween(lastAngle_, angle);
    lastAngle_ = angle;
    rotation_ += turn;
    turned_ += turn;
    if (state() != GestureRecognizerState::possible)
        setState(GestureRecognizerState::changed);
    else if (std::abs(turned_) >= threshold)
        setState(GestureRecognizerState::began);
}

void RotationGestureRecognizer::touchesEnded(const std::vector<Touch>&) {
    setState(state() == GestureRecognizerState::possible ? GestureRecognizerState::failed
                                                         : GestureRecognizerState::ended);
}

void RotationGestureRecognizer::reset() {
    GestureRecognizer::reset();
    rotation_ = turned_ = lastAngle_ = 0;
}

} // namespace ui
