#pragma once

#include <cstdint>
#include <string>

namespace net {

// The head of an HTTP answer, as a URL session reports it to its delegate.
struct URLResponse {
    // The address that answered, after redirects.
    std::string url;
    int statusCode = 0;
    // The media type of the Content-Type header, without parameters; "" when none was sent.
    std::string mimeType;
    // Bytes in the body as announced; -1 when the server did not say.
    int64_t expectedContentLength = -1;

    [[nodiscard]] bool isSuccess() const { return statusCode >= 200 && statusCode < 300; }
    bool operator==(const URLResponse&) const = default;
};

} // namespace net
