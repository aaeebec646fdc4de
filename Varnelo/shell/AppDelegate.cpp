/*
 * Launch configures analytics, the progress overlay and the rating prompt in that order, and only
 * after the prompt's settings are filled does it record the launch with the rating prompt.
 * Activation posts the application's became-active notification to the default centre and defers
 * the tracking request to a later main-queue turn. Every helper is static and keeps no state of
 * the delegate.
 */
#include "Varnelo/shell/AppDelegate.h"

#include "dispatch/Queue.h"
#include "foundation/Console.h"
#include "foundation/NotificationCenter.h"
#include "services/AnalyticsClient.h"
#include "services/ProgressOverlay.h"
#include "services/RatingPrompt.h"
#include "services/TrackingAuthorization.h"
#include "ui/Application.h"
#include "ui/Device.h"

namespace varnelo {
namespace {

constexpr const char* appStoreIdentifier = "6440000001";
constexpr const char* firstTrackingSystemVersion = "14.5";

} // namespace

// Key is private, so make() is the only way to build one, and the delegate is always owned by a
// shared_ptr.
std::shared_ptr<AppDelegate> AppDelegate::make() {
    return std::make_shared<AppDelegate>(Key{});
}

bool AppDelegate::didFinishLaunching(ui::Application& /*application*/,
                                     const ui::LaunchOptions& /*options*/) {
    configureAnalytics();
    configureProgressOverlay();
    configureRatingPrompt();
    services::RatingPrompt::shared().appLaunched();
    return true;
}

void AppDelegate::didBecomeActive(ui::Application& /*application*/) {
    foundation::NotificationCenter::defaultCenter().post(
        ui::Application::didBecomeActiveNotification);
    // Deferred to a later main-queue turn, after the current activation work has returned.
    dispatch::Queue::main().async(requestTrackingAuthorization);
}

void AppDelegate::configureAnalytics() {
    // A failed configuration is only printed; launch still succeeds.
    if (const auto status = services::AnalyticsClient::shared().configure(); !status.ok())
        foundation::print("analytics not configured: " + status.error().description);
}

void AppDelegate::configureProgressOverlay() {
    services::ProgressOverlay::shared()->setMaximumDismissTimeInterval(1.5);
}

void AppDelegate::configureRatingPrompt() {
    auto& settings = services::RatingPrompt::shared().settings;
    settings.appStoreIdentifier = appStoreIdentifier;
    settings.daysUntilPrompt = 4;
    settings.usesUntilPrompt = 6;
    settings.significantEventsUntilPrompt = 4;
    settings.daysBeforeReminding = 2;
    settings.showsRemindButton = true;
    settings.appName = "VarNelo";
    settings.prefersSystemReviewDialog = true;
}

void AppDelegate::requestTrackingAuthorization() {
    // Devices older than 14.5 return here and no request is made.
    if (!ui::Device::current().isSystemVersionAtLeast(firstTrackingSystemVersion))
        return;
    // The status handed back is ignored.
    services::TrackingAuthorization::requestAuthorization(
        [](services::TrackingAuthorizationStatus) {});
}

} // namespace varnelo
