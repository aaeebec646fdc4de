#pragma once

#include "Varnelo/browse/LoginViewController.h"
#include "Varnelo/browse/ProfileViewController.h"
#include "ui/InputDriver.h"
#include "ui/NavigationController.h"
#include "ui/Storyboard.h"
#include "ui/Window.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace profiletest {

// The profile screen as the Profile tab holds it: taken from the "Main" storyboard (which
// builds it from its nib) inside a navigation controller, in a window.
class ProfileRoad : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Lets a fixture change the "Main" storyboard before it is registered.
    virtual void extendStoryboard(ui::StoryboardDefinition&) {}

    void openProfile();
    // Taps the edit button and lets the presentation end; null when no login screen came.
    std::shared_ptr<varnelo::LoginViewController> openLogin();
    // A layout pass of the profile's view, as a size change or a new subview asks for, and the
    // main-queue work it queued.
    void layOut();

    std::shared_ptr<varnelo::ProfileViewController> profile;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
    std::optional<ui::InputDriver> driver;
};

} // namespace profiletest
