#pragma once

#include "graphics/Color.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace ui {
class View;
class ViewController;
} // namespace ui

namespace varnelo {

// Small view operations the screens share. Main queue only.

// The nearest view controller along the view's responder chain: the controller whose root view
// this is, else that of the nearest superview; null when the chain reaches none.
[[nodiscard]] std::shared_ptr<ui::ViewController> parentViewController(const ui::View& view);

// The app's accent: its buttons, tag chips, the profile picture's ground and the fields' line.
inline constexpr graphics::Color accentColor = graphics::Color::rgb(250, 125, 104);

// The colours setRandomBackgroundColor picks from, as stored: only the low 24 bits count.
inline constexpr std::array<std::uint32_t, 28> backgroundPalette = {
    0x3F51B5, 0xDD4C3A, 0xFF99CC00, 0xD8DD4C3A, 0xFFAA66CC, 0xFEA375, 0xE2263A91,
    0x374DAE, 0xFF0000, 0x00FF00,   0x0000FF,   0xFFFF00,   0xFF00FF, 0x800080,
    0x00FFFF, 0xFFA500, 0x008080,   0x800000,   0xFF5C87,   0x833AB4, 0x00BFA5,
    0xF58529, 0xE1306C, 0x0092CC,   0xFCAF45,   0xA864A8,   0x00C0EF, 0xFFDC5D};

// The opaque colour of a palette value: red from bits 16-23, green 8-15, blue 0-7.
[[nodiscard]] graphics::Color paletteColor(std::uint32_t value);

// Sets an opaque background colour drawn uniformly from the palette.
void setRandomBackgroundColor(ui::View& view);

// The view, made ready for constraints: its autoresizing mask no longer makes any.
template <class View> std::shared_ptr<View> placed(std::shared_ptr<View> view) {
    view->translatesAutoresizingMaskIntoConstraints = false;
    return view;
}

// Adds the view as the last subview of the container and pins its four edges (left and right,
// not leading and trailing) to the container's.
void pinEdges(const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::View>& container);

// Adds the view as the last subview of the container and pins its four edges (left and right,
// not leading and trailing) to the container's safe area.
void pinToSafeArea(const std::shared_ptr<ui::View>& view,
                   const std::shared_ptr<ui::View>& container);

// A short grow-and-settle of the view's scale (0.8, 1.2, 1.0 over 0.6 s), kept on its layer
// under "pulse"; a new pulse replaces one still running.
void pulse(ui::View& view);

} // namespace varnelo
