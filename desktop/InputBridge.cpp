/*
 * Turns mouse presses into touches sent to the window, with one finger or two placed by the drag
 * kind chosen at the press. Wheel notches drive a finger kept in `wheelFinger_`: each notch adds
 * speed, `advanceMomentum` moves it while the speed decays, and its touches go straight to the
 * scroll view it began on. Keys go to the first responder when it is a `KeyInput`. A press lifts
 * the wheel's finger, the wheel is ignored while the button is down, and moves and releases are
 * ignored without a press.
 */
#include "desktop/InputBridge.h"

#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "ui/KeyInput.h"
#include "ui/ScrollView.h"
#include "ui/Window.h"

#include <algorithm>
#include <cmath>

namespace desktop {
namespace {

// Below this speed (points a second) the wheel's finger lifts.
constexpr double restingSpeed = 8;

// How fast a notch starts the finger so that the momentum carries it pointsPerWheelNotch in all.
double speedForNotches(double notches) {
    // The speed decays as 0.998 to the power of the elapsed milliseconds, so it covers about speed
    // / 2.002 points in all. One notch starts at 60 × 2 = 120 points a second and travels about
    // 59.9 points.
    const double pointsPerSecondPerPoint = 1000 * (1 - InputBridge::decelerationRate);
    return notches * InputBridge::pointsPerWheelNotch * pointsPerSecondPerPoint;
}

// The innermost scroll view under the location that scrolls, or null.
std::shared_ptr<ui::ScrollView> scrollViewAt(ui::Window& window, graphics::Point location) {
    // Walks from the hit view up through its superviews, skipping scroll views that cannot scroll,
    // so an outer one takes the wheel.
    for (auto view = window.hitTest(location); view; view = view->superview()) {
        auto scrollView = std::dynamic_pointer_cast<ui::ScrollView>(view);
        if (scrollView && scrollView->isScrollEnabled())
            return scrollView;
    }
    return nullptr;
}

} // namespace

InputBridge::InputBridge(std::shared_ptr<ui::Window> window) : window_(std::move(window)) {}

void InputBridge::setWindow(std::shared_ptr<ui::Window> window) {
    // The host calls this every pass, so the same window changes nothing; a new window ends the
    // wheel's drag and forgets the button.
    if (window == window_)
        return;
    liftWheelFinger();
    window_ = std::move(window);
    mouseDown_ = false;
}

void InputBridge::pressMouse(graphics::Point location, int tapCount, Drag drag) {
    if (!window_)
        return;
    liftWheelFinger();
    mouseDown_ = true;
    drag_ = drag;
    pressedAt_ = location;
    // A tap count below 1 is sent as 1.
    window_->sendTouches(ui::TouchPhase::began, fingersAt(location), std::max(1, tapCount));
    dispatch::mainloop::drain();
}

void InputBridge::moveMouse(graphics::Point location) {
    if (!window_ || !mouseDown_)
        return;
    window_->sendTouches(ui::TouchPhase::moved, fingersAt(location));
    dispatch::mainloop::drain();
}

void InputBridge::releaseMouse(graphics::Point location) {
    if (!window_ || !mouseDown_)
        return;
    mouseDown_ = false;
    window_->sendTouches(ui::TouchPhase::ended, fingersAt(location));
    dispatch::mainloop::drain();
}

std::vector<graphics::Point> InputBridge::fingersAt(graphics::Point location) const {
    if (drag_ == Drag::finger)
        return {location};
    // Only the pointer's horizontal movement counts. A pinch pressed at (100, 200), moved to x =
    // 130, has a radius of 80, with fingers at (20, 200) and (180, 200); moved to x = 40, the
    // radius is held at 5. A rotation moved 50 points right turns 1 radian, putting the fingers
    // about (27, 42) from the press point.
    const double moved = location.x - pressedAt_.x;
    const double radius = drag_ == Drag::pinch
                              ? std::max(closestFingerRadius, twoFingerRadius + moved)
                              : twoFingerRadius;
    const double angle = drag_ == Drag::rotate ? moved / twoFingerRadius : 0;
    const graphics::Point offset{radius * std::cos(angle), radius * std::sin(angle)};
    return {{pressedAt_.x - offset.x, pressedAt_.y - offset.y},
            {pressedAt_.x + offset.x, pressedAt_.y + offset.y}};
}

void InputBridge::turnWheel(graphics::Point location, double notchesAcross, double notchesDown) {
    if (!window_ || mouseDown_)
        return;
    // The first notch puts the finger down where the pointer is, or does nothing without a scroll
    // view there. Later notches add speed to the same finger.
    if (!wheelFinger_) {
        auto scrollView = scrollViewAt(*window_, location);
        if (!scrollView)
            return;
        wheelFinger_ = WheelFinger{scrollView, location, {}};
        sendWheelTouch(*scrollView, ui::TouchPhase::began);
    }
    wheelFinger_->velocity.x += speedForNotches(notchesAcross);
    wheelFinger_->velocity.y += speedForNotches(notchesDown);
    dispatch::mainloop::drain();
}

void InputBridge::advanceMomentum(double seconds) {
    if (!wheelFinger_ || seconds <= 0)
        return;
    auto& finger = *wheelFinger_;
    auto scrollView = finger.scrollView.lock();
    // If the scroll view is gone or off screen, the finger is dropped with no ended touch.
    if (!scrollView || !scrollView->window()) {
        wheelFinger_.reset();
        return;
    }
    // The distance the decaying speed covers in the interval, in closed form.
    const double perSecond = std::log(decelerationRate) * 1000;
    // Over 1/60 s, 97% of the speed is kept and the finger moves 0.0164 s worth of the speed it
    // had: at 120 points a second, it moves 1.97 points and slows to 116.
    const double kept = std::exp(perSecond * seconds);
    const double travelled = (kept - 1) / perSecond;
    finger.location.x += finger.velocity.x * travelled;
    finger.location.y += finger.velocity.y * travelled;
    finger.velocity.x *= kept;
    finger.velocity.y *= kept;
    sendWheelTouch(*scrollView, ui::TouchPhase::moved);
    // Starting from 120 points a second, the finger lifts after about 1.35 s.
    if (std::hypot(finger.velocity.x, finger.velocity.y) < restingSpeed)
        liftWheelFinger();
    dispatch::mainloop::drain();
}

void InputBridge::liftWheelFinger() {
    if (!wheelFinger_)
        return;
    // The ended touch goes out only if the scroll view still exists; the finger is forgotten
    // either way.
    auto scrollView = wheelFinger_->scrollView.lock();
    if (scrollView)
        sendWheelTouch(*scrollView, ui::TouchPhase::ended);
    wheelFinger_.reset();
}

void InputBridge::sendWheelTouch(ui::ScrollView& scrollView, ui::TouchPhase phase) {
    const std::vector<ui::Touch> touches{ui::Touch{phase, wheelFinger_->location, 1,
                                                   dispatch::clock().now(),
                                                   wheelFinger_->scrollView, window_}};
    switch (phase) {
    case ui::TouchPhase::began:
        scrollView.touchesBegan(touches);
        break;
    case ui::TouchPhase::ended:
        scrollView.touchesEnded(touches);
        break;
    default:
        scrollView.touchesMoved(touches);
        break;
    }
}

std::shared_ptr<ui::KeyInput> InputBridge::keyInput() const {
    // A first responder that is not a `KeyInput` gets no typing, but the queue is still drained.
    return window_ ? std::dynamic_pointer_cast<ui::KeyInput>(window_->firstResponder()) : nullptr;
}

void InputBridge::typeText(const std::string& text) {
    if (auto input = keyInput())
        input->insertText(text);
    dispatch::mainloop::drain();
}

void InputBridge::pressBackspace() {
    if (auto input = keyInput())
        input->deleteBackward();
    dispatch::mainloop::drain();
}

void InputBridge::pressReturn() {
    if (auto input = keyInput())
        input->returnKey();
    dispatch::mainloop::drain();
}

void InputBridge::pressEscape() {
    if (window_)
        window_->endEditing();
    dispatch::mainloop::drain();
}

} // namespace desktop
