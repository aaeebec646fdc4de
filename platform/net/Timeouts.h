#pragma once

namespace net {

// Limits on one request: establishing the connection; a stall, the longest wait for the next
// byte of the answer (for each request of a redirect chain); and a low speed, a transfer that
// keeps arriving slower than lowSpeedBytesPerSecond for lowSpeedSeconds on end. Large media on
// a slow but working link still arrives, while a trickle cannot hold a transfer open for hours.
struct Timeouts {
    double connectSeconds = 15;
    // Measured on the steady clock, to a fraction of a second, from each request going out on
    // its connection and from each byte received.
    double stallSeconds = 20;
    // libcurl's own low-speed check, on its running average over the last few seconds. It
    // counts whole seconds, so the shortest time is 1 s; a limit of 0 bytes never ends a transfer.
    int lowSpeedBytesPerSecond = 1024;
    int lowSpeedSeconds = 20;

    bool operator==(const Timeouts&) const = default;
};

// The limits every request starts with from now on (already running ones keep theirs).
// Tests shorten them. Thread-safe.
Timeouts defaultTimeouts();
void setDefaultTimeouts(Timeouts timeouts);

} // namespace net
