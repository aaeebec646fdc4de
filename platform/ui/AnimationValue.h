#pragma once

#include "graphics/Color.h"
#include "graphics/Geometry.h"

#include <variant>

namespace ui {

// A value an animation moves between: a number (opacity, radius, scale), a point (position,
// offset), a size, a rectangle (bounds), a transform or a colour.
using AnimationValue = std::variant<double, graphics::Point, graphics::Size, graphics::Rect,
                                    graphics::AffineTransform, graphics::Color>;

// The value at `fraction` of the way from `from` to `to` (component-wise, linear). Values of
// different kinds do not mix: the result is `to` from half way on, `from` before.
AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double fraction);

} // namespace ui
