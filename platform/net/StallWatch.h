#pragma once

#include <chrono>
#include <curl/curl.h>
#include <functional>
#include <optional>

namespace net::detail {

// Ends a transfer on which no byte of an answer, head or body, has arrived for a given time,
// counted from when each request of a redirect chain goes out on its connection (connecting has
// a limit of its own) and again from each byte. It reads the steady clock at libcurl's progress
// calls, so a stall right after a burst of bytes is caught as soon as one after a trickle, to a
// fraction of a second; a transfer that keeps receiving, however slowly, is left to the low-speed
// limit (net::Timeouts). Real time, not a dispatch clock: it limits a peer on the network. Lives
// as long as the handle it watches, on the thread that runs the transfer.
class StallWatch {
public:
    using Clock = std::chrono::steady_clock;

    StallWatch() = default;
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;

    // Becomes handle's progress callbacks; a refused option is returned.
    [[nodiscard]] CURLcode watch(CURL* handle, double stallSeconds);

    // Asked at each progress call too, on the transfer's thread: true ends the transfer, which
    // libcurl then reports as aborted by a callback.
    std::function<bool()> shouldStop;

    // When the transfer counts as stalled unless a byte arrives first; none before a request
    // has gone out.
    [[nodiscard]] std::optional<Clock::time_point> deadline() const;
    // The transfer's result as callers see it: a stall is libcurl's own time-out.
    [[nodiscard]] CURLcode outcome(CURLcode result) const;

private:
    static int requestGoingOut(void* watch, char*, char*, int, int);
    static int progress(void* watch, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    [[nodiscard]] bool hasStalled();
    [[nodiscard]] curl_off_t bytesReceived() const;

    CURL* handle_ = nullptr;
    Clock::duration limit_{};
    // Unset until the first request goes out.
    std::optional<Clock::time_point> lastArrival_;
    curl_off_t received_ = 0;
    bool stalled_ = false;
};

} // namespace net::detail
