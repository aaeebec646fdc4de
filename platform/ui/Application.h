#pragma once

#include "ui/ApplicationDelegate.h"
#include "ui/Responder.h"

#include <memory>
#include <string>

namespace ui {

class Window;

enum class ApplicationState { active, inactive, background };

// The running app: its delegate, its key window and its life cycle.
//
// main() launches and runs the main run loop until dispatch::mainloop::stop(). Launching loads
// the main storyboard (when one is registered under mainStoryboardName) into a new window and
// hands it to the delegate, calls didFinishLaunching, shows the window and becomes active.
// Each life-cycle step reaches the delegate first and is then posted as the platform's
// notification through foundation's default centre, with no sender. Tests call launch() and
// the steps themselves. Main queue only.
class Application : public Responder {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* didBecomeActiveNotification =
        "UIApplicationDidBecomeActiveNotification";
    static constexpr const char* willResignActiveNotification =
        "UIApplicationWillResignActiveNotification";
    static constexpr const char* didEnterBackgroundNotification =
        "UIApplicationDidEnterBackgroundNotification";
    static constexpr const char* willEnterForegroundNotification =
        "UIApplicationWillEnterForegroundNotification";
    static constexpr const char* willTerminateNotification =
        "UIApplicationWillTerminateNotification";

    static const std::shared_ptr<Application>& shared();
    explicit Application(Key) {}

    // Runs the app; returns 0 once the run loop stops.
    static int main(const std::shared_ptr<ApplicationDelegate>& delegate);
    // Launches and becomes active without running the loop.
    void launch(const std::shared_ptr<ApplicationDelegate>& delegate);

    std::string mainStoryboardName = "Main";
    [[nodiscard]] const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
    [[nodiscard]] ApplicationState state() const { return state_; }
    [[nodiscard]] std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    void setKeyWindow(const std::shared_ptr<Window>& window) { keyWindow_ = window; }

    // The life-cycle steps.
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    void terminate();

    // The delegate comes after the application on the responder chain.
    [[nodiscard]] std::shared_ptr<Responder> nextResponder() const override { return delegate_; }

private:
    static void post(const char* name);

    std::shared_ptr<ApplicationDelegate> delegate_;
    std::weak_ptr<Window> keyWindow_;
    ApplicationState state_ = ApplicationState::inactive;
};

} // namespace ui
