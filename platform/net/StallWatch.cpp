/*
 * Keeps a stall clock for one transfer. watch() installs libcurl callbacks: the pre-request one
 * restarts the clock and byte count as each request goes out, and each progress call compares the
 * bytes seen with the last count, moving the clock on any change and otherwise marking a stall
 * once the deadline passes. Returning 1 from progress aborts the transfer, and outcome() reports
 * that abort as a time-out only when the stall caused it.
 */
#include "net/StallWatch.h"

namespace net::detail {

CURLcode StallWatch::watch(CURL* handle, double stallSeconds) {
    handle_ = handle;
    // The limit keeps fractions: 0.5 becomes half a second on the clock.
    limit_ =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(stallSeconds));
    CURLcode result = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (result == CURLE_OK)
            result = curl_easy_setopt(handle, option, value);
    };
    set(CURLOPT_PREREQFUNCTION, &StallWatch::requestGoingOut);
    set(CURLOPT_PREREQDATA, static_cast<void*>(this));
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &StallWatch::progress);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(this));
    return result;
}

std::optional<StallWatch::Clock::time_point> StallWatch::deadline() const {
    if (!lastArrival_)
        return std::nullopt;
    return *lastArrival_ + limit_;
}

CURLcode StallWatch::outcome(CURLcode result) const {
    return stalled_ && result == CURLE_ABORTED_BY_CALLBACK ? CURLE_OPERATION_TIMEDOUT : result;
}

int StallWatch::requestGoingOut(void* watch, char*, char*, int, int) {
    auto& self = *static_cast<StallWatch*>(watch);
    self.lastArrival_ = Clock::now();
    self.received_ = self.bytesReceived();
    return CURL_PREREQFUNC_OK;
}

int StallWatch::progress(void* watch, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& self = *static_cast<StallWatch*>(watch);
    // An abort asked for by shouldStop leaves stalled_ false, so outcome() keeps it as aborted by
    // callback rather than a time-out.
    if (self.shouldStop && self.shouldStop())
        return 1;
    return self.hasStalled() ? 1 : 0;
}

bool StallWatch::hasStalled() {
    if (!lastArrival_)
        return false;
    const auto now = Clock::now();
    // Any change counts: libcurl starts counting the body afresh for each request of a chain.
    if (const curl_off_t received = bytesReceived(); received != received_) {
        received_ = received;
        lastArrival_ = now;
        return false;
    }
    stalled_ = now >= *deadline();
    return stalled_;
}

curl_off_t StallWatch::bytesReceived() const {
    // The head counts too: a server that sends its header lines slowly is not stalled.
    long head = 0;
    curl_off_t body = 0;
    if (curl_easy_getinfo(handle_, CURLINFO_HEADER_SIZE, &head) != CURLE_OK)
        head = 0;
    if (curl_easy_getinfo(handle_, CURLINFO_SIZE_DOWNLOAD_T, &body) != CURLE_OK)
        body = 0;
    return head + body;
}

} // namespace net::detail
