#pragma once

#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "ui/AttributedString.h"
#include "ui/Label.h"

#include <cairo.h>

namespace render {

struct TextStyle {
    ui::Font font = ui::Font::systemFont(17);
    graphics::Color color = graphics::Color::label();
    ui::TextAlignment alignment = ui::TextAlignment::natural;
    ui::LineBreakMode lineBreakMode = ui::LineBreakMode::byTruncatingTail;
    // 0: as many as fit.
    int numberOfLines = 1;
    // Labels centre their lines vertically; text views start them at the top.
    bool centredVertically = true;
};

// Draws the text in the rectangle (points) as a label lays it out, with the UI kit's
// measuring rules (absolute pixel sizes, unhinted metrics, no inserted hyphens, wrapping at
// words and inside a word that does not fit): placed, aligned and truncated by the style,
// clipped to the rectangle. Main thread only (Pango's font map is per thread).
void drawText(cairo_t* cairo, const ui::AttributedString& text, const TextStyle& style,
              const graphics::Rect& rect);

// Where the caret stands after the last character of the text that drawText draws with the
// same arguments: at the line's start, middle or end when the text is empty, by alignment.
inline constexpr double caretWidth = 2;
[[nodiscard]] graphics::Rect caretAfterText(cairo_t* cairo, const ui::AttributedString& text,
                                            const TextStyle& style, const graphics::Rect& rect);

} // namespace render
