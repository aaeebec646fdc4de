/*
 * Runs a window's on-screen life. Root controller changes and the first showing call
 * beginAppearanceTransition at once and endAppearanceTransition on the next main-queue turn, after
 * a layout pass. A touch sequence is pinned to the view hit at its began phase and held weakly in
 * touchedView_. Each phase goes to the GestureArbiter before the view, so a recogniser that takes
 * the touches can withhold that very phase. The first responder is held weakly and reads as none
 * once its view leaves the window's tree.
 */
#include "ui/Window.h"

#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "ui/Application.h"
#include "ui/KeyInput.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"
#include "ui/WeakSelf.h"

#include <cassert>

namespace ui {

std::shared_ptr<Window> Window::make() {
    return make(Screen::main().bounds());
}

std::shared_ptr<Window> Window::make(const graphics::Rect& frame) {
    // Key is private to Window, so outside code goes through make(); a shared_ptr owner is what
    // shared_from_this and weakSelf below require.
    auto window = std::make_shared<Window>(Key{}, frame);
    window->safeArea_ = Screen::main().safeAreaInsets();
    return window;
}

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
    // Setting the same controller again returns here, so it gets no disappear/appear pair.
    if (controller == rootViewController_)
        return;
    auto previous = rootViewController_;
    // Transitions run only on a visible window; a hidden window's root gets its appear later from
    // makeKeyAndVisible.
    if (previous && visible_)
        previous->beginAppearanceTransition(false, false);
    if (previous && previous->isViewLoaded())
        previous->viewIfLoaded()->removeFromSuperview();
    rootViewController_ = controller;
    if (visible_ && controller)
        controller->beginAppearanceTransition(true, false);
    if (controller) {
        auto content = controller->view();
        content->setFrame(bounds());
        // Index 0 keeps the root's view below any other subviews of the window.
        insertSubview(content, 0);
    }
    if (!visible_)
        return;
    // Layout runs before the end callbacks, so the did-callbacks see laid-out views.
    layoutIfNeeded();
    // The captured shared_ptrs keep both controllers alive until the deferred end callbacks have
    // run.
    dispatch::Queue::main().async([previous, controller] {
        if (previous)
            previous->endAppearanceTransition();
        if (controller)
            controller->endAppearanceTransition();
    });
}

void Window::makeKeyAndVisible() {
    // The key window is set on every call; the appear happens only on the first call that makes
    // the window visible.
    Application::shared()->setKeyWindow(std::static_pointer_cast<Window>(shared_from_this()));
    if (visible_)
        return;
    visible_ = true;
    auto root = rootViewController_;
    if (!root)
        return;
    root->beginAppearanceTransition(true, false);
    layoutIfNeeded();
    dispatch::Queue::main().async([root] { root->endAppearanceTransition(); });
}

bool Window::isKeyWindow() const {
    return Application::shared()->keyWindow().get() == this;
}

void Window::setWindowSafeAreaInsets(const graphics::EdgeInsets& insets) {
    safeArea_ = insets;
    setNeedsLayout();
}

void Window::scheduleLayout() {
    // Requests coalesce: while a pass is queued, later calls add nothing. The block clears the
    // flag before laying out, so a request made during that layout queues another pass.
    if (layoutScheduled_)
        return;
    layoutScheduled_ = true;
    // The weak capture lets a closed window go; if it is gone when the block runs, nothing
    // happens.
    dispatch::Queue::main().async([weak = weakSelf(this)] {
        if (auto self = weak.lock()) {
            self->layoutScheduled_ = false;
            self->layoutIfNeeded();
        }
    });
}

std::shared_ptr<View> Window::sendTouch(TouchPhase phase, graphics::Point location, int tapCount) {
    return sendTouches(phase, {location}, tapCount);
}

namespace {

// Where several fingers touch as one: between them, as a pinch is about the point they surround.
graphics::Point centreOf(const std::vector<graphics::Point>& fingers) {
    // Only reached with at least one point, because sendTouches returns on an empty list. Example:
    // (0,0) and (10,20) give (5,10).
    graphics::Point sum;
    for (const auto& finger : fingers) {
        sum.x += finger.x;
        sum.y += finger.y;
    }
    const auto count = static_cast<double>(fingers.size());
    return {sum.x / count, sum.y / count};
}

} // namespace

std::shared_ptr<View>
Window::sendTouches(TouchPhase phase, const std::vector<graphics::Point>& locations, int tapCount) {
    assert(dispatch::isMainThread());
    if (locations.empty())
        return nullptr;
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    std::shared_ptr<View> target;
    if (phase == TouchPhase::began) {
        target = hitTest(centreOf(locations));
        // Held weakly: if the view is destroyed mid-sequence, later phases find no target and
        // return null.
        touchedView_ = target;
        touchesWithdrawn_ = false;
    } else {
        // A later phase with no began before it finds no target and delivers nothing.
        target = touchedView_.lock();
    }
    if (!target)
        return nullptr;
    std::vector<Touch> touches;
    for (const auto& location : locations)
        touches.push_back(Touch{phase, location, tapCount, dispatch::clock().now(), target, self});
    if (phase == TouchPhase::began)
        gestures_.begin(target, touches);
    // The arbiter sees the phase before the view, so deliverToView's check already reflects a
    // recognition made on this phase.
    gestures_.deliver(phase, touches);
    deliverToView(*target, phase, touches);
    // The sequence ends here; the next one needs a began to find a view.
    if (phase == TouchPhase::ended || phase == TouchPhase::cancelled) {
        gestures_.end();
        touchedView_.reset();
    }
    return target;
}

void Window::deliverToView(View& target, TouchPhase phase, std::vector<Touch> touches) {
    // Once withdrawn, the rest of the sequence is dropped for the view.
    if (touchesWithdrawn_)
        return;
    if (gestures_.hasTakenTouches()) {
        touchesWithdrawn_ = true;
        // Taken on began itself: the view never saw the sequence, so it gets no cancel either.
        if (phase == TouchPhase::began)
            return;
        // The touches are a by-value copy, so rewriting their phase leaves the arbiter's touches
        // untouched.
        for (auto& touch : touches)
            touch.phase = TouchPhase::cancelled;
        target.touchesCancelled(touches);
        return;
    }
    switch (phase) {
    case TouchPhase::began:
        target.touchesBegan(touches);
        break;
    case TouchPhase::moved:
    case TouchPhase::stationary:
        target.touchesMoved(touches);
        break;
    case TouchPhase::ended:
        target.touchesEnded(touches);
        break;
    case TouchPhase::cancelled:
        target.touchesCancelled(touches);
        break;
    }
}

std::shared_ptr<Responder> Window::firstResponder() const {
    auto responder = firstResponder_.lock();
    const auto view = std::dynamic_pointer_cast<View>(responder);
    // A responder that is not a View is returned as is; a View counts only while it is in this
    // window's tree.
    if (view && !view->isDescendant(*this))
        return nullptr;
    return responder;
}

bool Window::makeFirstResponder(const std::shared_ptr<Responder>& responder) {
    auto current = firstResponder();
    if (current == responder)
        return true;
    // A refusal leaves the current responder in place and the new one unset.
    if (current && !current->resignFirstResponder())
        return false;
    // A weak reference: the window doesn't keep its first responder alive. A null responder clears
    // it.
    firstResponder_ = responder;
    return true;
}

void Window::forgetFirstResponder(const Responder& responder) {
    // Clears only when this responder is the current one, so a stale call from another responder
    // has no effect.
    if (firstResponder().get() == &responder)
        firstResponder_.reset();
}

bool Window::isKeyboardShown() const {
    return dynamic_cast<const KeyInput*>(firstResponder().get()) != nullptr;
}

bool Window::endEditing() {
    auto current = firstResponder();
    // Having no first responder counts as success.
    return !current || current->resignFirstResponder();
}

std::shared_ptr<Responder> Window::nextResponder() const {
    return Application::shared();
}

} // namespace ui
