#pragma once

#include "foundation/Error.h"
#include "net/ReadLimit.h"
#include "net/Response.h"
#include "net/StallWatch.h"
#include "net/Timeouts.h"

#include <curl/curl.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace net::detail {

// libcurl's code as this module's error, with libcurl's own text. The text never holds the
// address (it can carry the service key).
foundation::Error transportError(CURLcode code);

// Calls curl_global_init once for the process, before any handle is made.
void initialiseLibcurlOnce();

// Sets up a handle for a GET of address whose body goes to write: http and https only, also for
// every redirect, with the connect and low-speed limits, and stallWatch keeping the stall limit
// (it must outlive the transfer and takes the handle's progress callbacks). A refused option can
// leave the handle in a state we did not ask for (a bad protocol list refuses everything), so the
// first refusal stops and is returned.
[[nodiscard]] CURLcode configureGet(CURL* handle, const std::string& address,
                                    const Timeouts& timeouts, curl_write_callback write,
                                    void* writeData, StallWatch& stallWatch);

// One GET in flight: its easy handle, the body received so far and whom to tell at the end.
// Lives on the transfer engine's thread.
class EasyTransfer {
public:
    using Finished = std::function<void(Response)>;

    explicit EasyTransfer(Finished finished) : finished_(std::move(finished)) {}
    EasyTransfer(const EasyTransfer&) = delete;
    EasyTransfer& operator=(const EasyTransfer&) = delete;

    // Makes the handle for a GET of address: http and https only, also for every redirect. With a
    // limit, a longer body ends the transfer as ReadLimit says.
    [[nodiscard]] foundation::Status prepare(const std::string& address, const Timeouts& timeouts,
                                             std::optional<ReadLimit> limit);
    [[nodiscard]] CURL* handle() const { return handle_.get(); }
    // When the transfer counts as stalled unless a byte arrives first.
    [[nodiscard]] std::optional<StallWatch::Clock::time_point> stallDeadline() const {
        return stallWatch_.deadline();
    }

    // Hands the response on; call once, after libcurl is done with the handle.
    void finish(CURLcode result);
    void fail(foundation::Error error);

private:
    struct HandleDeleter {
        void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    };

    static size_t append(char* data, size_t size, size_t count, void* transfer);
    [[nodiscard]] bool wouldPassLimit(size_t arriving) const;
    [[nodiscard]] CURLcode outcome(CURLcode result) const;
    [[nodiscard]] int statusCode() const;

    // Before the handle, so the handle goes first.
    StallWatch stallWatch_;
    std::unique_ptr<CURL, HandleDeleter> handle_;
    std::string body_;
    std::optional<ReadLimit> limit_;
    bool passedLimit_ = false;
    Finished finished_;
};

} // namespace net::detail
