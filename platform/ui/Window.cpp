#include "ui/Window.h"

#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"
#include "ui/WeakSelf.h"

#include <cassert>

namespace ui {

std::shared_ptr<Window> Window::make() {
    return make(Screen::main().bounds());
}

std::shared_ptr<Window> Window::make(const graphics::Rect& frame) {
    auto window = std::make_shared<Window>(Key{}, frame);
    window->safeArea_ = Screen::main().safeAreaInsets();
    return window;
}

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
    if (controller == rootViewController_)
        return;
    auto previous = rootViewController_;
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
        insertSubview(content, 0);
    }
    if (!visible_)
        return;
    layoutIfNeeded();
    dispatch::Queue::main().async([previous, controller] {
        if (previous)
            previous->endAppearanceTransition();
        if (controller)
            controller->endAppearanceTransition();
    });
}

void Window::makeKeyAndVisible() {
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
    if (layoutScheduled_)
        return;
    layoutScheduled_ = true;
    dispatch::Queue::main().async([weak = weakSelf(this)] {
        if (auto self = weak.lock()) {
            self->layoutScheduled_ = false;
            self->layoutIfNeeded();
        }
    });
}

std::shared_ptr<View> Window::sendTouch(TouchPhase phase, graphics::Point location, int tapCount) {
    assert(dispatch::isMainThread());
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    std::shared_ptr<View> target;
    if (phase == TouchPhase::began) {
        target = hitTest(location);
        touchedView_ = target;
    } else {
        target = touchedView_.lock();
    }
    if (!target)
        return nullptr;
    const std::vector<Touch> touches{
        Touch{phase, location, tapCount, dispatch::clock().now(), target, self}};
    switch (phase) {
    case TouchPhase::began:
        target->touchesBegan(touches);
        break;
    case TouchPhase::moved:
    case TouchPhase::stationary:
        target->touchesMoved(touches);
        break;
    case TouchPhase::ended:
        target->touchesEnded(touches);
        touchedView_.reset();
        break;
    case TouchPhase::cancelled:
        target->touchesCancelled(touches);
        touchedView_.reset();
        break;
    }
    return target;
}

std::shared_ptr<Responder> Window::firstResponder() const {
    auto responder = firstResponder_.lock();
    const auto view = std::dynamic_pointer_cast<View>(responder);
    if (view && !view->isDescendant(*this))
        return nullptr;
    return responder;
}

bool Window::makeFirstResponder(const std::shared_ptr<Responder>& responder) {
    auto current = firstResponder();
    if (current == responder)
        return true;
    if (current && !current->resignFirstResponder())
        return false;
    firstResponder_ = responder;
    return true;
}

void Window::forgetFirstResponder(const Responder& responder) {
    if (firstResponder().get() == &responder)
        firstResponder_.reset();
}

bool Window::endEditing() {
    auto current = firstResponder();
    return !current || current->resignFirstResponder();
}

std::shared_ptr<Responder> Window::nextResponder() const {
    return Application::shared();
}

} // namespace ui
