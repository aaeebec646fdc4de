#pragma once

#include "graphics/Geometry.h"
#include "ui/View.h"

namespace render {

// Where content of `content` size goes in `bounds` under the content mode: stretched, fitted or
// filled keeping its aspect ratio (centred), or at its own size against an edge or corner.
[[nodiscard]] graphics::Rect placeContent(ui::ContentMode mode, graphics::Size content,
                                          const graphics::Rect& bounds);

} // namespace render
