#pragma once

#include "ui/Animation.h"

#include <optional>

namespace ui {

// The view animation whose body is running, if any: view-owned layers animate a change only
// inside one. Scopes nest; an empty scope (performWithoutAnimation) turns animation off inside
// an animation body. Main queue only.
class AnimationScope {
public:
    explicit AnimationScope(std::optional<AnimationTiming> timing);
    ~AnimationScope();
    AnimationScope(const AnimationScope&) = delete;
    AnimationScope& operator=(const AnimationScope&) = delete;

    // The timing of the innermost scope; nullopt outside every scope or in an empty one.
    [[nodiscard]] static std::optional<AnimationTiming> current();
};

} // namespace ui
