#pragma once

#include "foundation/Error.h"

#include <optional>
#include <string>

namespace net {

// Error domains of this module: a transfer that failed (libcurl's code and text) and, for reads
// that demand success, an answer whose status is not 2xx (the status is the code).
inline constexpr const char* transportErrorDomain = "net.transport";
inline constexpr const char* statusErrorDomain = "net.status";

// What a GET came back with. `statusCode` is the final answer's status after redirects, as the
// server sent it (0 when no answer arrived); `error` is set when the transfer itself failed
// (refused scheme, time-out, connection trouble, body shorter than announced), and `body` then
// holds whatever arrived before the failure.
struct Response {
    int statusCode = 0;
    std::string body;
    std::optional<foundation::Error> error;

    bool operator==(const Response&) const = default;
};

} // namespace net
