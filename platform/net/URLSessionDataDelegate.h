#pragma once

#include "foundation/Error.h"
#include "net/URLResponse.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace net {

class URLSession;
class URLSessionDataTask;

// What a URL session tells its delegate about its data tasks, on the session's delegate queue,
// in order: the response, each chunk of the body as it arrives, then the completion. Every
// event has a default that does nothing (the response is allowed).
class URLSessionDataDelegate {
public:
    enum class ResponseDisposition { cancel, allow };
    using DispositionHandler = std::function<void(ResponseDisposition)>;

    virtual ~URLSessionDataDelegate() = default;

    // Call the handler once: `cancel` ends the task (no chunk follows; the completion reports
    // cancellation).
    virtual void didReceiveResponse(URLSession& session, URLSessionDataTask& task,
                                    const URLResponse& response, DispositionHandler completion);
    virtual void didReceiveData(URLSession& session, URLSessionDataTask& task,
                                std::span<const uint8_t> data);
    // Empty error: the whole body arrived, whatever the status.
    virtual void didCompleteWithError(URLSession& session, URLSessionDataTask& task,
                                      const std::optional<foundation::Error>& error);
};

} // namespace net
