#pragma once

#include "ui/GestureArbiter.h"
#include "ui/Touch.h"
#include "ui/View.h"

namespace ui {

class ViewController;

// The root of a view tree on screen: shows its root controller's view, delivers touches to
// the views hit testing finds, keeps the first responder and runs deferred layout passes.
class Window : public View {
    struct Key {
        explicit Key() = default;
    };

public:
    // The screen's bounds by default.
    static std::shared_ptr<Window> make();
    static std::shared_ptr<Window> make(const graphics::Rect& frame);
    Window(Key, const graphics::Rect& frame) : View(frame) {}

    [[nodiscard]] const std::shared_ptr<ViewController>& rootViewController() const {
        return rootViewController_;
    }
    // The root's view fills the window; on a visible window the old root disappears and the
    // new one appears (did-callbacks on the next main-queue turn).
    void setRootViewController(const std::shared_ptr<ViewController>& controller);
    // Shows the window and makes it the key window; the root controller appears.
    void makeKeyAndVisible();
    [[nodiscard]] bool isKeyWindow() const;
    [[nodiscard]] bool isVisible() const { return visible_; }

    // The insets the screen's notch and home indicator take, in window coordinates.
    [[nodiscard]] const graphics::EdgeInsets& windowSafeAreaInsets() const { return safeArea_; }
    void setWindowSafeAreaInsets(const graphics::EdgeInsets& insets);

    // Touches: a began touch goes to the view hit testing finds at its location; later phases
    // of it go to the same view. The gesture recognisers of that view and its superviews see
    // each phase first; once one of them recognises (and cancels touches in view) the view
    // gets touchesCancelled and nothing more of the sequence. Returns the view that took the
    // touch, or null.
    std::shared_ptr<View> sendTouch(TouchPhase phase, graphics::Point location, int tapCount = 1);
    // Several fingers at once, all in the same phase; the point between them is hit tested.
    std::shared_ptr<View>
    sendTouches(TouchPhase phase, const std::vector<graphics::Point>& locations, int tapCount = 1);
    [[nodiscard]] GestureArbiter& gestureArbiter() { return gestures_; }

    // Null once the first responder has left the window.
    [[nodiscard]] std::shared_ptr<Responder> firstResponder() const;
    // Resigns the current first responder first; false when it refuses.
    bool makeFirstResponder(const std::shared_ptr<Responder>& responder);
    void forgetFirstResponder(const Responder& responder);
    // Ends editing in the window (the first responder resigns).
    bool endEditing();
    // Whether the keyboard is up: a text input is the first responder.
    [[nodiscard]] bool isKeyboardShown() const;

    [[nodiscard]] std::shared_ptr<Responder> nextResponder() const override;

private:
    friend class View;
    void scheduleLayout();
    void deliverToView(View& target, TouchPhase phase, std::vector<Touch> touches);

    std::shared_ptr<ViewController> rootViewController_;
    std::weak_ptr<Responder> firstResponder_;
    std::weak_ptr<View> touchedView_;
    GestureArbiter gestures_;
    // The touched view has had touchesCancelled: a recogniser took the sequence.
    bool touchesWithdrawn_ = false;
    graphics::EdgeInsets safeArea_;
    bool visible_ = false;
    bool layoutScheduled_ = false;
};

} // namespace ui
