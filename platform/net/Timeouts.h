#pragma once

namespace net {

// Limits on one request, in seconds: establishing the connection, and a stall, the longest
// wait for the next byte of the answer (for each request of a redirect chain). A transfer that
// keeps receiving, however slowly, is never cut: large media on a slow link still arrives.
struct Timeouts {
    double connectSeconds = 15;
    // Measured on the steady clock, to a fraction of a second, from each request going out on
    // its connection and from each byte received.
    double stallSeconds = 20;

    bool operator==(const Timeouts&) const = default;
};

// The limits every request starts with from now on (already running ones keep theirs).
// Tests shorten them. Thread-safe.
Timeouts defaultTimeouts();
void setDefaultTimeouts(Timeouts timeouts);

} // namespace net
