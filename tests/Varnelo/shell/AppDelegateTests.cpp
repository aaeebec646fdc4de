/*
 * Checks what a launch through the LaunchedApp fixture sets up: the analytics, progress overlay
 * and rating prompt settings, the use counters kept in the standard defaults, and when the
 * did-become-active notification and the tracking request happen. dispatch::advance moves the
 * clock and mainloop::drain runs queued work, so each step's effect can be checked on its own.
 */
#include "ShellFixture.h"
#include "dispatch/Clock.h"
#include "foundation/UserDefaults.h"
#include "services/AnalyticsClient.h"
#include "services/ProgressOverlay.h"
#include "services/RatingPrompt.h"
#include "services/TrackingAuthorization.h"

#include <gtest/gtest.h>

namespace {

using services::RatingPrompt;
using shelltest::LaunchedApp;

// A day in seconds, the unit these tests pass to dispatch::advance.
constexpr double day = 24 * 60 * 60;

TEST_F(LaunchedApp, LaunchConfiguresTheServicesAndCountsTheLaunch) {
    launch();

    EXPECT_EQ(services::AnalyticsClient::shared().appId(), "varnelo-desktop");
    EXPECT_EQ(services::ProgressOverlay::shared()->settings().maximumDismissTimeInterval, 1.5);
    const services::RatingPromptSettings expected{
        .appStoreIdentifier = "6440000001",
        .daysUntilPrompt = 4,
        .usesUntilPrompt = 6,
        .significantEventsUntilPrompt = 4,
        .daysBeforeReminding = 2,
        .showsRemindButton = true,
        .appName = "VarNelo",
        .prefersSystemReviewDialog = true,
    };
    EXPECT_EQ(RatingPrompt::shared().settings, expected);
    // SetUp cleared the counters, so one launch leaves the use count at 1 and the significant
    // events at 0.
    EXPECT_EQ(foundation::UserDefaults::standard().integerForKey(RatingPrompt::useCountKey), 1);
    EXPECT_EQ(
        foundation::UserDefaults::standard().integerForKey(RatingPrompt::significantEventCountKey),
        0);
}

TEST_F(LaunchedApp, RatingPromptIsDueAfterSixLaunchesAndFourDays) {
    for (int launches = 0; launches < 6; ++launches)
        launch();
    EXPECT_EQ(foundation::UserDefaults::standard().integerForKey(RatingPrompt::useCountKey), 6);
    // Six launches meet usesUntilPrompt, but daysUntilPrompt (4) has not passed yet, so the prompt
    // only becomes due once the clock moves four days.
    EXPECT_FALSE(RatingPrompt::shared().isPromptDue());

    dispatch::advance(4 * day);
    EXPECT_TRUE(RatingPrompt::shared().isPromptDue());
}

TEST_F(LaunchedApp, EachActivationPostsAgainAndRequestsTrackingOnTheNextTurn) {
    const int requestsBefore = services::TrackingAuthorization::requestCount();
    application->mainStoryboardName = "Main";
    // Launches without launch()'s drain, so the tracking request queued for the next turn can be
    // seen not to have run yet.
    application->launch(delegate);
    // Once from the delegate, once from the platform; the request waits for the main queue.
    EXPECT_EQ(activeNotifications, 2);
    EXPECT_EQ(services::TrackingAuthorization::requestCount(), requestsBefore);
    dispatch::mainloop::drain();
    EXPECT_EQ(services::TrackingAuthorization::requestCount(), requestsBefore + 1);

    application->becomeActive();
    dispatch::mainloop::drain();
    // Activating again adds the same two notifications (2 becomes 4) and one more tracking
    // request.
    EXPECT_EQ(activeNotifications, 4);
    EXPECT_EQ(services::TrackingAuthorization::requestCount(), requestsBefore + 2);
}

TEST_F(LaunchedApp, TrackingIsRequestedFromSystemVersionFourteenFiveOn) {
    struct Case {
        const char* systemVersion;
        bool requests;
    };
    // "14.10" passes only if versions are compared part by part as numbers, since as text it sorts
    // below "14.5"; "13.7" checks a lower major version.
    const Case cases[] = {{"14.4", false}, {"14.5", true}, {"14.10", true}, {"13.7", false}};
    launch();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.systemVersion);
        ui::Device::current().setSystemVersion(testCase.systemVersion);
        const int notifications = activeNotifications;
        const int requests = services::TrackingAuthorization::requestCount();
        application->becomeActive();
        dispatch::mainloop::drain();
        // The two notifications arrive on every version; only the tracking request depends on it.
        EXPECT_EQ(activeNotifications, notifications + 2);
        EXPECT_EQ(services::TrackingAuthorization::requestCount(),
                  requests + (testCase.requests ? 1 : 0));
    }
}

} // namespace
