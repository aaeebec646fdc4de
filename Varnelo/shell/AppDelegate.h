#pragma once

#include "ui/ApplicationDelegate.h"

#include <memory>

namespace varnelo {

// The application's delegate: configures the services that need settings before any screen
// runs, and on each activation announces it once more and asks for tracking authorisation.
// Lives for the whole process; main queue only.
class AppDelegate : public ui::ApplicationDelegate {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<AppDelegate> make();
    explicit AppDelegate(Key) {}

    // The launch options are not examined; launching always succeeds.
    bool didFinishLaunching(ui::Application& application,
                            const ui::LaunchOptions& options) override;
    void didBecomeActive(ui::Application& application) override;

private:
    static void configureAnalytics();
    static void configureProgressOverlay();
    static void configureRatingPrompt();
    static void requestTrackingAuthorization();
};

} // namespace varnelo
