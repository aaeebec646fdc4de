/*
 * Computes how long an animation runs and samples keyframe animations by interpolating between the
 * neighbouring values around a fraction.
 */
#include "ui/Animation.h"

#include <algorithm>

namespace ui {

double Animation::totalTime() const {
    // repeatCount below 1 counts as one pass; e.g. delay 0.5, duration 2 and repeatCount 3 give
    // 6.5 seconds.
    return timing.delay + timing.duration * std::max(1.0, repeatCount);
}

std::shared_ptr<BasicAnimation> BasicAnimation::make(std::string keyPath) {
    return std::make_shared<BasicAnimation>(Key{}, std::move(keyPath));
}

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::make(std::string keyPath) {
    return std::make_shared<KeyframeAnimation>(Key{}, std::move(keyPath));
}

double KeyframeAnimation::keyTime(size_t index) const {
    // Key times count only when there is exactly one per value; otherwise the values are spread
    // evenly, e.g. 5 values at 0, 0.25, 0.5, 0.75 and 1.
    if (keyTimes.size() == values.size())
        return keyTimes[index];
    return values.size() < 2 ? 0 : static_cast<double>(index) / (values.size() - 1);
}

std::optional<AnimationValue> KeyframeAnimation::value(double fraction) const {
    if (values.empty())
        return std::nullopt;
    if (fraction <= keyTime(0))
        return values.front();
    for (size_t next = 1; next < values.size(); ++next) {
        const double start = keyTime(next - 1);
        const double end = keyTime(next);
        if (fraction <= end) {
            // Equal neighbouring key times give a zero span, and the later value is used.
            const double span = end - start;
            return interpolate(values[next - 1], values[next],
                               span > 0 ? (fraction - start) / span : 1);
        }
    }
    // Past the last key time the last value holds.
    return values.back();
}

} // namespace ui
