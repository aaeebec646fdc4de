#pragma once

#include "foundation/Error.h"
#include "net/URLResponse.h"
#include "net/URLSessionConfiguration.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace net {

class URLSession;

// One GET of a URL session, streamed to the session's delegate. Made suspended; resume()
// starts the transfer on a global queue. Ends once, with the completion event: the body
// complete, a transport error, or cancellation (cancelledErrorCode in transportErrorDomain).
// A resumed task counts as busy in dispatch::activity ("url-session") until its completion is on
// the delegate queue.
// Every member may be called from any thread.
class URLSessionDataTask : public std::enable_shared_from_this<URLSessionDataTask> {
    struct Key {
        explicit Key() = default;
    };

public:
    enum class State { suspended, running, canceling, completed };
    static constexpr int cancelledErrorCode = -999;

    URLSessionDataTask(Key, std::weak_ptr<URLSession> session, std::string address,
                       URLSessionConfiguration configuration);
    URLSessionDataTask(const URLSessionDataTask&) = delete;
    URLSessionDataTask& operator=(const URLSessionDataTask&) = delete;

    [[nodiscard]] const std::string& address() const { return address_; }
    [[nodiscard]] State state() const;
    // Empty until the response arrived.
    [[nodiscard]] std::optional<URLResponse> response() const;
    [[nodiscard]] int64_t countOfBytesReceived() const { return bytesReceived_.load(); }
    // As the response announced; -1 when unknown or before the response.
    [[nodiscard]] int64_t countOfBytesExpectedToReceive() const { return bytesExpected_.load(); }

    // Starts the transfer once; does nothing later.
    void resume();
    // Ends the transfer; the delegate hears no further chunk, then the cancellation.
    void cancel();

private:
    friend class URLSession;
    class Transfer;

    void run();
    void receivedResponse(URLResponse response);
    void receivedData(const char* data, size_t size);
    void complete(std::optional<foundation::Error> error);
    // The delegate's answer to the response: cancel, even when the transfer has ended.
    void refuseResponse();
    [[nodiscard]] bool shouldStop() const;

    const std::weak_ptr<URLSession> session_;
    const std::string address_;
    const URLSessionConfiguration configuration_;
    std::atomic<int64_t> bytesReceived_{0};
    std::atomic<int64_t> bytesExpected_{-1};
    std::atomic<bool> cancelRequested_{false};

    mutable std::mutex mutex_;
    // Guarded by mutex_.
    State state_ = State::suspended;
    std::optional<URLResponse> response_;
};

} // namespace net
