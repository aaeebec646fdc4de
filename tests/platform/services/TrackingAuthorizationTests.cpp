/*
 * Checks that tracking authorization requests are counted as soon as they are made, and answered
 * as denied away from the main thread. The answers arrive only once the main loop is pumped with
 * `runUntil`. The request counter is compared against its value at the start of each case, since
 * earlier requests in the process are counted too.
 */
#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "services/TrackingAuthorization.h"

#include <atomic>
#include <gtest/gtest.h>

namespace {

using services::TrackingAuthorization;
using services::TrackingAuthorizationStatus;

TEST(TrackingAuthorization, AnswersDeniedOffTheMainThreadAndCountsEveryRequest) {
    const int before = TrackingAuthorization::requestCount();
    std::atomic<int> answers{0};
    std::atomic<bool> answeredOnMain{false};
    // Starts as `authorized` so that reading `denied` later proves an answer actually arrived.
    std::atomic<TrackingAuthorizationStatus> lastAnswer{TrackingAuthorizationStatus::authorized};
    for (int request = 0; request < 2; ++request)
        TrackingAuthorization::requestAuthorization([&](TrackingAuthorizationStatus status) {
            // Sticky: one answer on the main thread keeps this true even if a later answer comes
            // from elsewhere.
            answeredOnMain = answeredOnMain || dispatch::isMainThread();
            lastAnswer = status;
            ++answers;
        });
    EXPECT_EQ(TrackingAuthorization::requestCount(), before + 2)
        << "requests are counted when they are made";

    ASSERT_TRUE(dispatch::mainloop::runUntil([&] { return answers == 2; }));
    EXPECT_FALSE(answeredOnMain);
    EXPECT_EQ(lastAnswer, TrackingAuthorizationStatus::denied);
    EXPECT_EQ(TrackingAuthorization::status(), TrackingAuthorizationStatus::denied);
}

TEST(TrackingAuthorization, ARequestWithoutCompletionIsStillAnswered) {
    const int before = TrackingAuthorization::requestCount();
    // An empty completion must not stop the request from being answered and the status from being
    // set.
    TrackingAuthorization::requestAuthorization({});
    EXPECT_EQ(TrackingAuthorization::requestCount(), before + 1);
    EXPECT_TRUE(dispatch::mainloop::runUntil(
        [] { return TrackingAuthorization::status() == TrackingAuthorizationStatus::denied; }));
}

} // namespace
