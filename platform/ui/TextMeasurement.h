#pragma once

#include "graphics/Geometry.h"
#include "ui/AttributedString.h"
#include "ui/Font.h"

#include <string_view>

namespace ui {

// Text measured with Pango as labels and text views lay it out: wrapped at word boundaries
// (inside a word that does not fit on its own) within `width` points, never hyphenated, lines
// starting at the top left. A width of 0 or less, or an infinite one, does not wrap. The
// result is the rectangle the lines take, at the origin, in fractional points (not rounded).
// Main queue only (Pango's font map is per thread).
[[nodiscard]] graphics::Rect boundingRect(std::string_view text, const Font& font, double width);
[[nodiscard]] graphics::Rect boundingRect(const AttributedString& text, const Font& defaultFont,
                                          double width);

} // namespace ui
