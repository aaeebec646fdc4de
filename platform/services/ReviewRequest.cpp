/*
 * Counts review requests in an atomic counter that requestCount reads back.
 */
#include "services/ReviewRequest.h"

#include <atomic>

namespace services {
namespace {
std::atomic<int> requests{0};
}

void ReviewRequest::requestReview() {
    ++requests;
}

int ReviewRequest::requestCount() {
    return requests;
}

} // namespace services
