#pragma once

namespace media {

// A ratio of two integers, the way containers keep time bases (seconds per unit) and frame
// rates (pictures per second) without rounding them.
struct Rational {
    int num = 0;
    int den = 1;

    bool operator==(const Rational&) const = default;
};

} // namespace media
