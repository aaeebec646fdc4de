#pragma once

namespace net {

// Limits on one request, in seconds: establishing the connection, and the whole transfer from
// start to last byte (redirects included).
struct Timeouts {
    double connectSeconds = 15;
    double transferSeconds = 60;

    bool operator==(const Timeouts&) const = default;
};

// The limits every request starts with from now on (already running ones keep theirs).
// Tests shorten them. Thread-safe.
Timeouts defaultTimeouts();
void setDefaultTimeouts(Timeouts timeouts);

} // namespace net
