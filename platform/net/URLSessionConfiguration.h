#pragma once

#include "net/Timeouts.h"

#include <optional>

namespace net {

// Settings a URL session gives every task it makes.
struct URLSessionConfiguration {
    enum class RequestCachePolicy {
        useProtocolCachePolicy,
        // Asks every cache on the way to fetch the resource again (no-cache request headers).
        reloadIgnoringLocalAndRemoteCacheData,
    };

    static URLSessionConfiguration defaultConfiguration() { return {}; }

    RequestCachePolicy requestCachePolicy = RequestCachePolicy::useProtocolCachePolicy;
    // When unset at a task's start, net::defaultTimeouts() as they stand then.
    std::optional<Timeouts> timeouts;

    bool operator==(const URLSessionConfiguration&) const = default;
};

} // namespace net
