/*
 * Turns an animation's elapsed time into an eased fraction. progress deals with the delay, zero
 * durations, repeats and autoreverse to get a linear fraction of the current pass. easedFraction
 * then maps that fraction through one of two shapes: a cubic Bézier solved by bisection, or a
 * damped spring that comes to rest by the end of the duration.
 */
#include "render/TimingCurve.h"

#include <algorithm>
#include <cmath>

namespace render {
namespace {

struct Bezier {
    double x1, y1, x2, y2;

    // One coordinate of a cubic Bézier whose end values are fixed at 0 and 1, with the two control
    // values given.
    static double component(double first, double second, double s) {
        const double inverse = 1 - s;
        return 3 * inverse * inverse * s * first + 3 * inverse * s * s * second + s * s * s;
    }

    // The curve's y where its x is `x`; x grows monotonically, so bisection finds the parameter.
    [[nodiscard]] double solve(double x) const {
        double low = 0;
        double high = 1;
        // Forty halvings narrow the parameter to within 2^-40, about 1e-12.
        for (int step = 0; step < 40; ++step) {
            const double middle = (low + high) / 2;
            if (component(x1, x2, middle) < x)
                low = middle;
            else
                high = middle;
        }
        return component(y1, y2, (low + high) / 2);
    }
};

// The platform's named curves.
Bezier bezierFor(ui::AnimationCurve curve) {
    switch (curve) {
    case ui::AnimationCurve::easeInOut:
        return {0.42, 0, 0.58, 1};
    case ui::AnimationCurve::easeIn:
        return {0.42, 0, 1, 1};
    case ui::AnimationCurve::easeOut:
        return {0, 0, 0.58, 1};
    case ui::AnimationCurve::linear:
        return {0, 0, 1, 1};
    }
    // Reached only for a value outside the named cases, and falls back to linear.
    return {0, 0, 1, 1};
}

// A damped oscillator from 0 to 1 that comes to rest (within a thousandth) at the end of the
// duration, as the platform's duration-based springs do; the velocity is in distances per second.
double springFraction(const ui::Spring& spring, double duration, double linear) {
    const double time = linear * duration;
    const double damping = std::clamp(spring.dampingRatio, 0.05, 1.0);
    // ln 1000 ≈ 6.91. With a decay rate of damping × omega = settle / duration, the envelope
    // e^(-settle) is 0.001 at the end.
    const double settle = std::log(1000.0);
    if (damping >= 1) {
        // Critically damped case: with no initial velocity, the envelope at the end is
        // e^-(settle+2) · (1 + settle + 2) ≈ 0.00134.
        const double omega = (settle + 2) / duration;
        return 1 - std::exp(-omega * time) * (1 + (omega - spring.initialVelocity) * time);
    }
    // For example, damping 0.5 over 1 s gives omega ≈ 13.82 and damped ≈ 11.97 rad/s.
    const double omega = settle / (damping * duration);
    const double damped = omega * std::sqrt(1 - damping * damping);
    const double decay = std::exp(-damping * omega * time);
    return 1 - decay * (std::cos(damped * time) + (damping * omega - spring.initialVelocity) /
                                                      damped * std::sin(damped * time));
}

} // namespace

double easedFraction(const ui::AnimationTiming& timing, double linear) {
    linear = std::clamp(linear, 0.0, 1.0);
    // Returning exactly 1 lets a spring end on its target rather than a thousandth short.
    if (linear >= 1)
        return 1;
    // The spring divides by the duration, so a zero duration falls back to the curve.
    if (timing.spring && timing.duration > 0)
        return springFraction(*timing.spring, timing.duration, linear);
    const Bezier curve = bezierFor(timing.options.curve);
    return curve.solve(linear);
}

AnimationProgress progress(const ui::Animation& animation, double elapsed) {
    const auto& timing = animation.timing;
    const double active = elapsed - timing.delay;
    if (active < 0)
        return {AnimationProgress::Phase::waiting, 0};
    if (timing.duration <= 0)
        return {AnimationProgress::Phase::finished, 1};
    const bool reverses = timing.options.autoreverse;
    const double cycle = timing.duration * (reverses ? 2 : 1);
    const bool forever = timing.options.repeat || std::isinf(animation.repeatCount);
    // There is always at least one cycle: a repeatCount of 0 or 0.5 still runs a full pass, while
    // 2.5 stops halfway through the third.
    const double cycles = std::max(1.0, animation.repeatCount);
    if (!forever && active >= cycle * cycles)
        return {AnimationProgress::Phase::finished, reverses ? 0.0 : 1.0};
    double within = std::fmod(active, cycle) / timing.duration;
    // Mirrors the second half of a reversing cycle: with duration 1, an active time of 1.25 gives
    // 0.75.
    if (within > 1)
        within = 2 - within;
    return {AnimationProgress::Phase::running, easedFraction(timing, within)};
}

} // namespace render
