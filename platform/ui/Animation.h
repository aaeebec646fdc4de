#pragma once

#include "ui/AnimationValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class AnimationCurve { easeInOut, easeIn, easeOut, linear };

// The options of a view animation that the renderer and the tests read back.
struct AnimationOptions {
    AnimationCurve curve = AnimationCurve::easeInOut;
    bool allowUserInteraction = false;
    bool beginFromCurrentState = false;
    bool repeat = false;
    bool autoreverse = false;
    bool operator==(const AnimationOptions&) const = default;
};

struct Spring {
    double dampingRatio = 1;
    double initialVelocity = 0;
    bool operator==(const Spring&) const = default;
};

// When and how a change plays: it starts `delay` seconds after it was made and lasts
// `duration` seconds, on the main clock.
struct AnimationTiming {
    double duration = 0;
    double delay = 0;
    AnimationOptions options;
    std::optional<Spring> spring;
    bool operator==(const AnimationTiming&) const = default;
};

// What a layer plays for one of its properties (named by key path: "opacity", "position",
// "bounds", "transform", "transform.scale", "backgroundColor", ...). Layers keep animations by
// key until they end. The model value is never changed by an animation: it is what is drawn
// once the animation is over.
class Animation {
public:
    virtual ~Animation() = default;

    [[nodiscard]] const std::string& keyPath() const { return keyPath_; }
    AnimationTiming timing;
    // How many times it plays; 0 plays once, as 1 does.
    double repeatCount = 0;
    bool isRemovedOnCompletion = true;

    // The seconds it takes from its start to its end, delay included.
    [[nodiscard]] double totalTime() const;

protected:
    explicit Animation(std::string keyPath) : keyPath_(std::move(keyPath)) {}

private:
    std::string keyPath_;
};

// From one value to another: what a view animation records for each property it changed.
class BasicAnimation : public Animation {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<BasicAnimation> make(std::string keyPath);
    BasicAnimation(Key, std::string keyPath) : Animation(std::move(keyPath)) {}

    std::optional<AnimationValue> fromValue;
    std::optional<AnimationValue> toValue;
};

// Through a list of values at key times (fractions of the duration in [0, 1], ascending),
// linearly between them; with no key times the values are spread evenly.
class KeyframeAnimation : public Animation {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<KeyframeAnimation> make(std::string keyPath);
    KeyframeAnimation(Key, std::string keyPath) : Animation(std::move(keyPath)) {}

    std::vector<AnimationValue> values;
    std::vector<double> keyTimes;

    // The value at a fraction of one pass in [0, 1]; the last value holds after the last key
    // time. Nullopt without values.
    [[nodiscard]] std::optional<AnimationValue> value(double fraction) const;

private:
    [[nodiscard]] double keyTime(size_t index) const;
};

} // namespace ui
