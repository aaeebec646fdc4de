/*
 * Answers every tracking request with the fixed answer below and counts each request the moment it
 * is made.
 */
#include "services/TrackingAuthorization.h"

#include "dispatch/Queue.h"

#include <atomic>

namespace services {
namespace {

constexpr auto answer = TrackingAuthorizationStatus::denied;

std::atomic<TrackingAuthorizationStatus> currentStatus{TrackingAuthorizationStatus::notDetermined};
std::atomic<int> requests{0};

} // namespace

void TrackingAuthorization::requestAuthorization(Completion completion) {
    ++requests;
    dispatch::Queue::global(dispatch::QualityOfService::background)
        .async([completion = std::move(completion)] {
            // Stored only inside the queued task, so status() can still read notDetermined right
            // after a request.
            currentStatus = answer;
            if (completion)
                completion(answer);
        });
}

TrackingAuthorizationStatus TrackingAuthorization::status() {
    return currentStatus;
}

int TrackingAuthorization::requestCount() {
    return requests;
}

} // namespace services
