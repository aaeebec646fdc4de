#pragma once

#include "ui/Responder.h"

#include <any>
#include <map>
#include <memory>
#include <string>

namespace ui {

class Application;
class Window;

using LaunchOptions = std::map<std::string, std::any>;

// The app's side of the application's life cycle. Every callback runs on the main queue; the
// defaults do nothing (and launching succeeds).
class ApplicationDelegate : public Responder {
public:
    // Set by the application when it loads the main storyboard.
    std::shared_ptr<Window> window;

    virtual bool didFinishLaunching(Application& /*application*/,
                                    const LaunchOptions& /*options*/) {
        return true;
    }
    virtual void didBecomeActive(Application& /*application*/) {}
    virtual void willResignActive(Application& /*application*/) {}
    virtual void didEnterBackground(Application& /*application*/) {}
    virtual void willEnterForeground(Application& /*application*/) {}
    virtual void willTerminate(Application& /*application*/) {}

protected:
    ApplicationDelegate() = default;
};

} // namespace ui
