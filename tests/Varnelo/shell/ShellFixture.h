#pragma once

#include "Varnelo/browse/BrowseNibs.h"
#include "Varnelo/shell/AppDelegate.h"
#include "Varnelo/shell/MainStoryboard.h"
#include "dispatch/MainLoop.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "services/RatingPrompt.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace shelltest {

// Launches the app as the platform does, with the main storyboard and its nibs, and counts the
// did-become-active notifications its observers receive.
class LaunchedApp : public ::testing::Test {
protected:
    void SetUp() override {
        // The standard defaults serve the whole program: each case launches as a first run.
        using services::RatingPrompt;
        for (const char* key :
             {RatingPrompt::firstUseDateKey, RatingPrompt::useCountKey,
              RatingPrompt::significantEventCountKey, RatingPrompt::reminderDateKey,
              RatingPrompt::ratedKey, RatingPrompt::declinedKey})
            foundation::UserDefaults::standard().removeObject(key);
        ui::Device::current().reset();
        varnelo::registerBrowseNibs();
        varnelo::registerMainStoryboard();
        token = foundation::NotificationCenter::defaultCenter().addObserver(
            ui::Application::didBecomeActiveNotification, nullptr, nullptr,
            [this](const foundation::Notification&) { ++activeNotifications; });
    }
    void TearDown() override {
        foundation::NotificationCenter::defaultCenter().removeObserver(token);
        ui::Device::current().reset();
    }

    void launch() {
        application->mainStoryboardName = "Main";
        application->launch(delegate);
        dispatch::mainloop::drain();
    }
    [[nodiscard]] std::shared_ptr<ui::Window> window() const { return delegate->window; }

    std::shared_ptr<varnelo::AppDelegate> delegate = varnelo::AppDelegate::make();
    std::shared_ptr<ui::Application> application = ui::Application::shared();
    foundation::NotificationCenter::Token token;
    int activeNotifications = 0;
};

} // namespace shelltest
