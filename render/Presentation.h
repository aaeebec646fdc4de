#pragma once

#include "graphics/Color.h"
#include "graphics/Geometry.h"

#include <optional>

namespace ui {
class Layer;
}

namespace render {

// A layer as it shows at one moment: its model values, with what its animations make of them
// then. The model already holds the final values; this is what the screen shows on the way.
struct LayerPresentation {
    graphics::Rect bounds;
    graphics::Point position;
    graphics::Point anchorPoint;
    graphics::AffineTransform transform;
    double opacity = 1;
    bool hidden = false;
    std::optional<graphics::Color> backgroundColor;
    double cornerRadius = 0;
    double borderWidth = 0;
    graphics::Color borderColor;
    graphics::Color shadowColor;
    double shadowOpacity = 0;
    graphics::Size shadowOffset;
    double shadowRadius = 0;
    // True while an animation of the layer is under way (waiting for its delay included).
    bool isAnimating = false;
};

// The layer at `now` seconds of the main clock.
[[nodiscard]] LayerPresentation present(const ui::Layer& layer, double now);

} // namespace render
