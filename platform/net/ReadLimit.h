#pragma once

#include <cstdint>

namespace net {

// The largest body the app reads whole into memory for a shared or uploaded file: 100 MB in
// decimal units, 100,000,000 bytes, the stricter of the two readings of "100 MB".
inline constexpr std::int64_t wholeBodyLimit = 100 * 1000 * 1000;

// The most bytes of body a read accepts. A longer body fails the read with a transport error
// (CURLE_FILESIZE_EXCEEDED) as soon as it shows: at the head when its Content-Length says so,
// otherwise once the bytes received pass the limit, so it is never received whole.
struct ReadLimit {
    std::int64_t maxBytes = wholeBodyLimit;

    bool operator==(const ReadLimit&) const = default;
};

} // namespace net
