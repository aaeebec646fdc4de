#pragma once

#include "graphics/Geometry.h"

#include <cstdint>
#include <memory>

namespace ui {

class View;

// The directions a popover's arrow may point; none draws no arrow.
enum class PopoverArrowDirection : uint32_t {
    none = 0,
    up = 1,
    down = 2,
    left = 4,
    right = 8,
    any = 15,
};

// Where a controller presented as a popover (on the pad) points: a rectangle in a source
// view, and the arrow directions allowed. The share sheet draws its panel centred on the
// anchor, without an arrow.
struct PopoverPresentationController {
    std::weak_ptr<View> sourceView;
    graphics::Rect sourceRect;
    PopoverArrowDirection permittedArrowDirections = PopoverArrowDirection::any;
};

} // namespace ui
