#pragma once

namespace services {

// The platform's in-app review request. The system decides whether a dialog appears and never
// says what the user chose; on this platform no dialog appears, and each request is counted
// for tests. Thread-safe.
class ReviewRequest {
public:
    static void requestReview();
    [[nodiscard]] static int requestCount();
};

} // namespace services
