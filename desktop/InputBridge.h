#pragma once

#include "graphics/Geometry.h"
#include "ui/Touch.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class KeyInput;
class ScrollView;
class Window;
} // namespace ui

namespace desktop {

// Turns a desktop's mouse, wheel and keyboard into what a phone's user does, through the UI
// kit's own delivery: a pressed button is a finger on the window (hit testing, controls,
// scroll views and recognisers see its touches); the wheel is a finger dragging the scroll view
// under the pointer with momentum that slows down, then lifts (it goes to the scroll view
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

    explicit InputBridge(std::shared_ptr<ui::Window> window);

    void setWindow(std::shared_ptr<ui::Window> window);

    // The mouse. tapCount counts quick clicks at one place (2 for a double click).
    void pressMouse(graphics::Point location, int tapCount = 1);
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
    [[nodiscard]] std::shared_ptr<ui::KeyInput> keyInput() const;
    void sendWheelTouch(ui::ScrollView& scrollView, ui::TouchPhase phase);

    std::shared_ptr<ui::Window> window_;
    bool mouseDown_ = false;
    std::optional<WheelFinger> wheelFinger_;
};

} // namespace desktop
