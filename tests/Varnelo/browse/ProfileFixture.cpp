/*
 * Sets up the profile screen as the Profile tab holds it and gives tests the steps to reach it.
 * SetUp registers the nibs and the detail, profile and upload scenes in "Main". openProfile puts
 * the profile in a navigation controller inside a key window and runs one layout pass. The other
 * helpers advance the main clock or drain the main loop before returning, so a test reads state
 * after queued work has run. TearDown releases the driver first and the profile last, then waits
 * for pending work.
 */
#include "ProfileFixture.h"

#include "Varnelo/browse/BrowseNibs.h"
#include "Varnelo/browse/ProfileScenes.h"
#include "Varnelo/browse/UploadScenes.h"
#include "Varnelo/detail/GifDetailViewController.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "support/TestSupport.h"
#include "ui/Device.h"
#include "ui/Storyboard.h"

namespace profiletest {

void ProfileRoad::SetUp() {
    // The current device is shared between tests, so each test starts from a reset one.
    ui::Device::current().reset();
    varnelo::registerBrowseNibs();
    ui::StoryboardDefinition main;
    main.scenes[varnelo::GifDetailViewController::sceneIdentifier] = [](ui::Storyboard&) {
        return varnelo::GifDetailViewController::make();
    };
    varnelo::registerProfileScenes(main);
    varnelo::registerUploadScenes(main);
    // Runs before registration, so whatever a subclass adds ends up in the registered "Main".
    extendStoryboard(main);
    ui::Storyboard::registerStoryboard("Main", std::move(main));
}

void ProfileRoad::TearDown() {
    driver.reset();
    window.reset();
    navigation.reset();
    profile.reset();
    testsupport::waitUntilSettled();
}

void ProfileRoad::openProfile() {
    profile = std::dynamic_pointer_cast<varnelo::ProfileViewController>(
        ui::Storyboard::named("Main")->instantiateViewController("ProfileViewController"));
    ASSERT_TRUE(profile);
    navigation = ui::NavigationController::make(profile);
    window = ui::Window::make();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // The driver is built only once the window is key and visible, because it sends its input
    // through that window.
    driver.emplace(window);
    layOut();
}

std::shared_ptr<varnelo::LoginViewController> ProfileRoad::openLogin() {
    const auto edit = profile->editProfileBtn();
    if (!edit || !driver->tap(*edit))
        return nullptr;
    // One transition duration lets the presentation finish before the presented controller is
    // read.
    dispatch::advance(ui::ViewController::transitionDuration);
    dispatch::mainloop::drain();
    return std::dynamic_pointer_cast<varnelo::LoginViewController>(
        navigation->presentedViewController());
}

void ProfileRoad::layOut() {
    profile->view()->setNeedsLayout();
    window->layoutIfNeeded();
    dispatch::mainloop::drain();
}

} // namespace profiletest
