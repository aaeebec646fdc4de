#pragma once

#include "render/ImageCache.h"

#include <cairo.h>

namespace render {

// What every painter of one frame shares. Coordinates on `cairo` are points of the layer being
// drawn; `scale` is the pixels a point at the top of the tree.
struct DrawContext {
    cairo_t* cairo = nullptr;
    double scale = 1;
    // Main clock seconds the frame shows.
    double now = 0;
    ImageCache& images;
    // Set by whatever drawn moves by itself, so the host draws the next frame too.
    bool moving = false;
};

} // namespace render
