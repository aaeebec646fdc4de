#pragma once

#include "graphics/Color.h"
#include "graphics/Geometry.h"

#include <optional>

namespace ui {
class View;
}

namespace varnelo {

// The layer settings that screen builders set on any view, by the names builders use. They keep
// nothing of their own: each reads or writes the view's layer. Main queue only.
//
// The layer always holds a border and a shadow colour; a fully transparent one draws nothing,
// so it stands for "no colour": writing none stores clear, and reading clear gives none.

[[nodiscard]] double cornerRadius(const ui::View& view);
void setCornerRadius(ui::View& view, double radius);

[[nodiscard]] double borderWidth(const ui::View& view);
void setBorderWidth(ui::View& view, double width);

[[nodiscard]] std::optional<graphics::Color> borderColor(const ui::View& view);
void setBorderColor(ui::View& view, std::optional<graphics::Color> color);

// Always clear: the colour is not kept, it only makes a gradient.
[[nodiscard]] graphics::Color gradientTopColor(const ui::View& view);
// Adds one more gradient layer on top of the view's sublayers, from the colour at the top to
// the layer's background colour (clear without one) at the bottom. It takes the view's bounds
// and corner radius as they are now and never follows them.
void setGradientTopColor(ui::View& view, graphics::Color color);

[[nodiscard]] double shadowRadius(const ui::View& view);
void setShadowRadius(ui::View& view, double radius);

[[nodiscard]] float shadowOpacity(const ui::View& view);
void setShadowOpacity(ui::View& view, float opacity);

[[nodiscard]] graphics::Size shadowOffset(const ui::View& view);
void setShadowOffset(ui::View& view, graphics::Size offset);

[[nodiscard]] std::optional<graphics::Color> shadowColor(const ui::View& view);
void setShadowColor(ui::View& view, std::optional<graphics::Color> color);

} // namespace varnelo
