#pragma once

#include "graphics/Color.h"
#include "graphics/Image.h"
#include "render/DrawContext.h"

#include <memory>

namespace ui {
class Layer;
class NavigationBar;
class TabBar;
class View;
} // namespace ui

namespace render {

// What kinds of layers and views draw as their contents, above the background and below the
// sublayers, in the layer's coordinates with `bounds` as it shows now. Each kind has a painter
// in a table; a new kind of layer or view that draws by itself gets its own entry there.
void paintLayerContents(DrawContext& context, ui::Layer& layer, const graphics::Rect& bounds);
void paintViewContents(DrawContext& context, ui::View& view, const graphics::Rect& bounds);

// The bars, which draw their items themselves (BarPainters.cpp).
void paintNavigationBar(DrawContext& context, ui::NavigationBar& bar, const graphics::Rect& bounds);
void paintTabBar(DrawContext& context, ui::TabBar& bar, const graphics::Rect& bounds);

// The image stretched over the rectangle (points), smoothly filtered.
void drawImage(DrawContext& context, const std::shared_ptr<const graphics::Image>& image,
               const graphics::Rect& rect);
// The image's shape (its alpha) filled with the colour, as bars draw their item images.
void drawTemplateImage(DrawContext& context, const std::shared_ptr<const graphics::Image>& image,
                       const graphics::Rect& rect, const graphics::Color& color);
void fillRect(cairo_t* cairo, const graphics::Rect& rect, const graphics::Color& color);
// A closed path round the rectangle with corners of the radius (capped at half a side).
void roundedRectPath(cairo_t* cairo, const graphics::Rect& rect, double radius);

} // namespace render
