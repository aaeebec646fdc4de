#pragma once

#include <functional>

namespace services {

enum class TrackingAuthorizationStatus { notDetermined, restricted, denied, authorized };

// The app-tracking authorisation request. Nothing on this platform tracks the user, so every
// request is answered "denied", as a user who declines would answer; the answer becomes the
// status. Each request is counted, for tests. Thread-safe.
class TrackingAuthorization {
public:
    using Completion = std::function<void(TrackingAuthorizationStatus status)>;

    // Counts the request at once; the completion runs on a global background queue.
    static void requestAuthorization(Completion completion);

    // notDetermined until the first request has been answered.
    [[nodiscard]] static TrackingAuthorizationStatus status();
    [[nodiscard]] static int requestCount();
};

} // namespace services
