/*
 * Interpolates animation values by visiting both variants together: a same-kind pair goes to the
 * Mixer overload for that kind, which mixes each component linearly, and a mismatched pair
 * switches from one value to the other.
 */
#include "ui/AnimationValue.h"

namespace ui {
namespace {

// Not clamped: fractions outside 0 to 1 extrapolate, e.g. mix(10, 20, 1.5) = 25.
double mix(double from, double to, double fraction) {
    return from + (to - from) * fraction;
}

struct Mixer {
    double fraction;

    double operator()(double from, double to) const { return mix(from, to, fraction); }
    graphics::Point operator()(graphics::Point from, graphics::Point to) const {
        return {mix(from.x, to.x, fraction), mix(from.y, to.y, fraction)};
    }
    graphics::Size operator()(graphics::Size from, graphics::Size to) const {
        return {mix(from.width, to.width, fraction), mix(from.height, to.height, fraction)};
    }
    graphics::Rect operator()(const graphics::Rect& from, const graphics::Rect& to) const {
        return {(*this)(from.origin, to.origin), (*this)(from.size, to.size)};
    }
    // Each of the six matrix entries is mixed on its own, so halfway between two rotations is
    // generally not a rotation.
    graphics::AffineTransform operator()(const graphics::AffineTransform& from,
                                         const graphics::AffineTransform& to) const {
        return {mix(from.a, to.a, fraction),   mix(from.b, to.b, fraction),
                mix(from.c, to.c, fraction),   mix(from.d, to.d, fraction),
                mix(from.tx, to.tx, fraction), mix(from.ty, to.ty, fraction)};
    }
    // Red, green, blue and alpha are mixed directly as Color stores them.
    graphics::Color operator()(const graphics::Color& from, const graphics::Color& to) const {
        return {mix(from.r, to.r, fraction), mix(from.g, to.g, fraction),
                mix(from.b, to.b, fraction), mix(from.a, to.a, fraction)};
    }
};

} // namespace

AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double fraction) {
    return std::visit(
        [&](const auto& start, const auto& end) -> AnimationValue {
            using Start = std::decay_t<decltype(start)>;
            using End = std::decay_t<decltype(end)>;
            // Only same-kind pairs reach the Mixer, so each variant alternative needs an overload
            // there. For mixed kinds the result is already `end` at exactly 0.5.
            if constexpr (std::is_same_v<Start, End>)
                return Mixer{fraction}(start, end);
            else
                return fraction < 0.5 ? AnimationValue{start} : AnimationValue{end};
        },
        from, to);
}

} // namespace ui
