#pragma once

#include "graphics/Geometry.h"
#include "ui/Touch.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class KeyInput;
class ScrollView;
class Window;
} // namespace ui

namespace desktop {

// Turns a desktop's mouse, wheel and keyboard into what a phone's user does, through the UI
// kit's own delivery: a pressed button is a finger on the window (hit testing, controls,
// scroll views and recognisers see its touches), or two fingers about the press point for a
// pinch or a rotation (a mouse has no second finger); the wheel is a finger dragging the scroll
// view under the pointer with momentum that slows down, then lifts (it goes to the scroll view
// itself, as the platform's pan recogniser takes such a drag from the view it began on, so a
// wheel never taps); typed text goes to the first responder when it takes typing.
// Locations are in window points. Each call drains the main queue, so what it set off has run.
// Main queue only.
class InputBridge {
public:
    // Points the finger moves for one notch of the wheel, spread over the momentum.
    static constexpr double pointsPerWheelNotch = 60;
    // The momentum keeps this much of its speed each millisecond, as a scroll view slows down.
    static constexpr double decelerationRate = 0.998;

    // What a drag with the button down does.
    enum class Drag {
        // One finger under the pointer.
        finger,
        // Two fingers `twoFingerRadius` to either side of the press point: moving the pointer
        // right spreads them by as much, left brings them together.
        pinch,
        // The same two fingers turning about the press point: a radian for every
        // `twoFingerRadius` points the pointer moves right (clockwise), or left.
        rotate,
    };
    static constexpr double twoFingerRadius = 50;
    // How close a pinch brings the fingers to the press point.
    static constexpr double closestFingerRadius = 5;

    explicit InputBridge(std::shared_ptr<ui::Window> window);

    void setWindow(std::shared_ptr<ui::Window> window);

    // The mouse. tapCount counts quick clicks at one place (2 for a double click).
    void pressMouse(graphics::Point location, int tapCount = 1, Drag drag = Drag::finger);
    void moveMouse(graphics::Point location);
    void releaseMouse(graphics::Point location);

    // The wheel: positive notches move the content down (towards its top), as a finger
    // drawn downwards does. The drag begins at the location.
    void turnWheel(graphics::Point location, double notchesAcross, double notchesDown);
    // Moves the wheel's finger on by `seconds` of momentum; it lifts once it has slowed down.
    void advanceMomentum(double seconds);
    [[nodiscard]] bool isScrolling() const { return wheelFinger_.has_value(); }

    // The keyboard, for the first responder when it takes typing (a text field or view).
    void typeText(const std::string& text);
    void pressBackspace();
    void pressReturn();
    // Ends editing: the first responder resigns and the keyboard goes.
    void pressEscape();

private:
    struct WheelFinger {
        std::weak_ptr<ui::ScrollView> scrollView;
        graphics::Point location;
        graphics::Point velocity; // points a second
    };

    void liftWheelFinger();
    // Where the fingers are with the pointer at `location`.
    [[nodiscard]] std::vector<graphics::Point> fingersAt(graphics::Point location) const;
    [[nodiscard]] std::shared_ptr<ui::KeyInput> keyInput() const;
    void sendWheelTouch(ui::ScrollView& scrollView, ui::TouchPhase phase);

    std::shared_ptr<ui::Window> window_;
    bool mouseDown_ = false;
    Drag drag_ = Drag::finger;
    graphics::Point pressedAt_;
    std::optional<WheelFinger> wheelFinger_;
};

} // namespace desktop
