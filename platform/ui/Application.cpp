/*
 * Drives the application's lifecycle on the main thread: main launches the single shared instance,
 * then runs the main loop. Launch puts the main storyboard's initial controller in a new window
 * when that storyboard is found, hands the window to the delegate, calls didFinishLaunching, shows
 * the window and becomes active. Each change of state sets state_ first, then tells the delegate,
 * then posts the matching notification on the default center.
 */
#include "ui/Application.h"

#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "foundation/NotificationCenter.h"
#include "ui/Storyboard.h"
#include "ui/Window.h"

#include <cassert>

namespace ui {

const std::shared_ptr<Application>& Application::shared() {
    // Built once, on the first call.
    static const auto application = std::make_shared<Application>(Key{});
    return application;
}

int Application::main(const std::shared_ptr<ApplicationDelegate>& delegate) {
    shared()->launch(delegate);
    dispatch::mainloop::run();
    // Reaches this return only when the main loop's run returns.
    return 0;
}

void Application::launch(const std::shared_ptr<ApplicationDelegate>& delegate) {
    assert(dispatch::isMainThread());
    delegate_ = delegate;
    state_ = ApplicationState::inactive;
    // Without that storyboard the delegate's window is left as it was; the delegate may set one in
    // didFinishLaunching, which is checked right after.
    if (auto storyboard = Storyboard::named(mainStoryboardName)) {
        auto window = Window::make();
        window->setRootViewController(storyboard->instantiateInitialViewController());
        if (delegate_)
            delegate_->window = window;
    }
    if (delegate_)
        delegate_->didFinishLaunching(*this, {});
    if (delegate_ && delegate_->window)
        delegate_->window->makeKeyAndVisible();
    becomeActive();
}

void Application::post(const char* name) {
    foundation::NotificationCenter::defaultCenter().post(name);
}

void Application::becomeActive() {
    state_ = ApplicationState::active;
    if (delegate_)
        delegate_->didBecomeActive(*this);
    post(didBecomeActiveNotification);
}

void Application::resignActive() {
    state_ = ApplicationState::inactive;
    if (delegate_)
        delegate_->willResignActive(*this);
    post(willResignActiveNotification);
}

void Application::enterBackground() {
    state_ = ApplicationState::background;
    if (delegate_)
        delegate_->didEnterBackground(*this);
    post(didEnterBackgroundNotification);
}

void Application::enterForeground() {
    // Coming back to the foreground lands in inactive; becoming active is a separate step.
    state_ = ApplicationState::inactive;
    if (delegate_)
        delegate_->willEnterForeground(*this);
    post(willEnterForegroundNotification);
}

void Application::terminate() {
    // state_ is left as it was.
    if (delegate_)
        delegate_->willTerminate(*this);
    post(willTerminateNotification);
}

} // namespace ui
