/*
 * Tests how InputBridge turns mouse, wheel and key input into taps, gestures, scrolling and typing
 * inside a ui::Window. Screen builds a fixed layout and counts taps and returns through control
 * actions. Each test or case starts from a fresh Screen, so counts and scroll offsets never carry
 * over. The tests click at points chosen inside or outside known frames and then check only the
 * counters, offsets or text that result.
 */
#include "desktop/InputBridge.h"
#include "ui/Button.h"
#include "ui/PinchGestureRecognizer.h"
#include "ui/RotationGestureRecognizer.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Window.h"

#include <gtest/gtest.h>
#include <numbers>

namespace {

using graphics::Point;
using graphics::Rect;

// A window with a button at the top, a text field below it and a tall scroll view under both.
struct Screen {
    std::shared_ptr<ui::Window> window = ui::Window::make(Rect::make(0, 0, 390, 844));
    std::shared_ptr<ui::Button> button =
        ui::Button::make(ui::Button::Type::system, Rect::make(20, 20, 100, 44));
    std::shared_ptr<ui::TextField> field = ui::TextField::make(Rect::make(20, 80, 300, 40));
    std::shared_ptr<ui::ScrollView> scroll = ui::ScrollView::make(Rect::make(0, 140, 390, 704));
    // This button fills the first 300 points of the scroll's content, so it sits at window y 140
    // to 440 while the offset is 0.
    std::shared_ptr<ui::Button> buttonInScroll =
        ui::Button::make(ui::Button::Type::system, Rect::make(0, 0, 390, 300));
    int taps = 0;
    int returns = 0;
    // Declared after window so that window is already built when the bridge is constructed, since
    // members initialise in declaration order.
    desktop::InputBridge input{window};

    Screen() {
        button->setTitle("Tap");
        button->addAction([this](ui::Control&) { ++taps; }, ui::ControlEvent::touchUpInside);
        buttonInScroll->addAction([this](ui::Control&) { ++taps; },
                                  ui::ControlEvent::touchUpInside);
        field->addAction([this](ui::Control&) { ++returns; },
                         ui::ControlEvent::editingDidEndOnExit);
        // Content 3000 tall in a view 704 tall leaves room to scroll well past the few hundred
        // points any test moves.
        scroll->setContentSize({390, 3000});
        scroll->addSubview(buttonInScroll);
        window->addSubview(button);
        window->addSubview(field);
        window->addSubview(scroll);
        window->makeKeyAndVisible();
    }

    // Lets the wheel's momentum run out, a frame at a time.
    void settle() {
        // The 600-frame cap is ten seconds at 60 per second, so momentum that never ends fails the
        // later isScrolling check rather than hanging.
        for (int frame = 0; frame < 600 && input.isScrolling(); ++frame)
            input.advanceMomentum(1.0 / 60);
    }
};

TEST(InputBridge, ClicksAreTapsThroughHitTesting) {
    Screen screen;
    // (70, 42) lies inside the button's frame, x 20 to 120 and y 20 to 64.
    screen.input.pressMouse({70, 42});
    screen.input.releaseMouse({70, 42});
    EXPECT_EQ(screen.taps, 1);
    // Released outside: no tap, as a finger sliding off a button.
    screen.input.pressMouse({70, 42});
    screen.input.moveMouse({300, 42});
    screen.input.releaseMouse({300, 42});
    EXPECT_EQ(screen.taps, 1);
    // A release without a press does nothing.
    screen.input.releaseMouse({70, 42});
    EXPECT_EQ(screen.taps, 1);
}

// A modified drag is two fingers about the press point, so a view narrower than the fingers'
// spread still takes it.
TEST(InputBridge, ModifiedDragsPinchAndRotateAboutThePressPoint) {
    struct Case {
        const char* name;
        desktop::InputBridge::Drag drag;
        std::vector<double> pointerMoves; // to the right of the press point
        double scale;
        double rotation;
    };
    using Drag = desktop::InputBridge::Drag;
    const double radius = desktop::InputBridge::twoFingerRadius;
    // The expectations take the new finger spread as twoFingerRadius plus the horizontal move,
    // floored at closestFingerRadius. Rotation is that move taken as arc length on the
    // twoFingerRadius circle. So moving radius·π/2 turns π/2, and moving −radius turns −1 radian.
    const Case cases[] = {
        {"spread", Drag::pinch, {10, 30, 50}, 2, 0},
        {"pinch in", Drag::pinch, {-10, -25}, 0.5, 0},
        {"pinch to the closest",
         Drag::pinch,
         {-30, -200},
         desktop::InputBridge::closestFingerRadius / radius,
         0},
        {"clockwise", Drag::rotate, {10, radius * std::numbers::pi / 2}, 1, std::numbers::pi / 2},
        {"anticlockwise", Drag::rotate, {-10, -radius}, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen;
        auto knob = ui::View::make(Rect::make(300, 20, 30, 30));
        screen.window->addSubview(knob);
        auto pinch = ui::PinchGestureRecognizer::make(knob, "pinch:");
        auto rotation = ui::RotationGestureRecognizer::make(knob, "rotate:");
        double scale = 1;
        double turned = 0;
        // Each handler folds the update into a running total and resets the recognizer, so the
        // total covers every update of the drag.
        knob->registerAction("pinch:", [&](const auto&) {
            scale *= pinch->scale();
            pinch->setScale(1);
        });
        knob->registerAction("rotate:", [&](const auto&) {
            turned += rotation->rotation();
            rotation->setRotation(0);
        });
        knob->addGestureRecognizer(pinch);
        knob->addGestureRecognizer(rotation);

        const Point pressed{315, 35};
        screen.input.pressMouse(pressed, 1, c.drag);
        for (const double moved : c.pointerMoves)
            screen.input.moveMouse({pressed.x + moved, pressed.y + 7});
        screen.input.releaseMouse({pressed.x + c.pointerMoves.back(), pressed.y});
        EXPECT_NEAR(scale, c.scale, 1e-9);
        EXPECT_NEAR(turned, c.rotation, 1e-9);
        EXPECT_EQ(screen.taps, 0);
    }
}

TEST(InputBridge, DraggingWithTheMouseScrolls) {
    Screen screen;
    // (200, 700) is inside the scroll view; dragging up 100 points moves the content offset down
    // its content by 100.
    screen.input.pressMouse({200, 700});
    screen.input.moveMouse({200, 650});
    screen.input.moveMouse({200, 600});
    screen.input.releaseMouse({200, 600});
    EXPECT_EQ(screen.scroll->contentOffset().y, 100);
}

TEST(InputBridge, TheWheelScrollsWithMomentumAndNeverTaps) {
    struct Case {
        const char* name;
        Point over;
        double notchesDown;
        double expectedOffset;
    };
    const double notch = desktop::InputBridge::pointsPerWheelNotch;
    const std::vector<Case> cases{
        {"two notches towards the end", {200, 700}, -2, 2 * notch},
        {"over a button", {200, 200}, -1, notch},
        {"held at the top", {200, 700}, 1, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Screen screen;
        screen.input.turnWheel(test.over, 0, test.notchesDown);
        EXPECT_TRUE(screen.input.isScrolling());
        screen.input.advanceMomentum(1.0 / 60);
        const double early = screen.scroll->contentOffset().y;
        screen.settle();
        EXPECT_FALSE(screen.input.isScrolling());
        EXPECT_NEAR(screen.scroll->contentOffset().y, test.expectedOffset, 6);
        if (test.expectedOffset > 0) {
            // After one frame the offset must be under half its final value, showing that the
            // scroll is spread over frames rather than jumping.
            EXPECT_LT(early, screen.scroll->contentOffset().y / 2) << "moved without momentum";
        }
        EXPECT_FALSE(screen.scroll->isDragging());
        EXPECT_EQ(screen.taps, 0);
    }
}

TEST(InputBridge, TypesIntoTheFirstResponder) {
    Screen screen;
    // With no first responder the typed text goes nowhere.
    screen.input.typeText("ignored");
    EXPECT_EQ(screen.field->text(), "");

    // (100, 100) is inside the field, x 20 to 320 and y 80 to 120.
    screen.input.pressMouse({100, 100});
    screen.input.releaseMouse({100, 100});
    ASSERT_TRUE(screen.field->isEditing());
    screen.input.typeText("cats");
    screen.input.typeText("é");
    // Two backspaces remove é and s, so each press deletes a whole character, not a single byte.
    screen.input.pressBackspace();
    screen.input.pressBackspace();
    EXPECT_EQ(screen.field->text(), "cat");
    // Return ends editing on a text field and fires editingDidEndOnExit once.
    screen.input.pressReturn();
    EXPECT_EQ(screen.returns, 1);

    screen.input.pressMouse({100, 100});
    screen.input.releaseMouse({100, 100});
    ASSERT_TRUE(screen.field->isEditing());
    screen.input.pressEscape();
    EXPECT_FALSE(screen.field->isEditing());
    // Once escape has ended editing, typing no longer reaches the field.
    screen.input.typeText("dog");
    EXPECT_EQ(screen.field->text(), "cat");
}

TEST(InputBridge, TypesIntoTextViewsToo) {
    Screen screen;
    auto notes = ui::TextView::make(Rect::make(0, 0, 390, 300));
    // Added after buttonInScroll over the same content area, so the click at window y 200 reaches
    // the text view rather than the button.
    screen.scroll->addSubview(notes);
    screen.input.pressMouse({100, 200});
    screen.input.releaseMouse({100, 200});
    ASSERT_TRUE(notes->isEditing());
    screen.input.typeText("line");
    // In a text view, return inserts a newline instead of ending editing.
    screen.input.pressReturn();
    screen.input.typeText("next");
    EXPECT_EQ(notes->text(), "line\nnext");
}

} // namespace
