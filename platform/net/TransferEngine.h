#pragma once

#include "dispatch/Activity.h"
#include "net/EasyTransfer.h"
#include "net/ReadLimit.h"
#include "net/Timeouts.h"

#include <curl/curl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace net::detail {

// Runs every GET of the process on one thread of its own through a libcurl multi handle, so
// all transfers share one connection cache and one DNS cache (libcurl does not support sharing
// connections between easy handles that run on several threads at once). Any thread may
// submit; `finished` runs on the engine's thread, exactly once per submission, and must only
// hand the response on, never block. A submission counts as busy in dispatch::activity ("http")
// from submit until `finished` has returned, so a response posted onward is never out of sight.
class TransferEngine {
public:
    // Made on first use, after libcurl's global initialisation; lives for the whole process.
    static TransferEngine& shared();

    // Without a limit, a body of any length is received.
    void submit(std::string address, Timeouts timeouts, std::optional<ReadLimit> limit,
                EasyTransfer::Finished finished);

private:
    struct Request {
        std::string address;
        Timeouts timeouts;
        std::optional<ReadLimit> limit;
        EasyTransfer::Finished finished;
    };
    struct MultiDeleter {
        void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    };

    TransferEngine();
    [[noreturn]] void run();
    [[nodiscard]] int pollMilliseconds() const;
    void startPending();
    void start(Request request);
    void collectFinished();
    void failRunning(CURLMcode code);

    std::unique_ptr<CURLM, MultiDeleter> multi_;
    dispatch::activity::Counter inFlight_{"http"};
    // Only the engine's thread touches these.
    std::map<CURL*, std::unique_ptr<EasyTransfer>> running_;

    std::mutex mutex_;
    // Guarded by mutex_.
    std::vector<Request> pending_;
};

} // namespace net::detail
