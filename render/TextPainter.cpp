/*
 * Lays out attributed text with Pango inside a rectangle, then either draws it with Cairo or finds
 * the caret after it. place turns the style into Pango settings through shape, measures the
 * logical extents and works out the top-left corner. drawText clips to the rectangle and paints
 * that layout. caretAfterText asks the same placed layout for the cursor at the text's end, so the
 * caret lines up with what drawText shows. An unwrapped single line is positioned by hand, because
 * Pango only aligns text inside a width that has been set.
 */
#include "render/TextPainter.h"

#include "ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <pango/pangocairo.h>

namespace render {
namespace {

// Only the three truncating modes ellipsize; clipping, word wrapping and character wrapping all
// map to none.
PangoEllipsizeMode ellipsizing(ui::LineBreakMode mode) {
    switch (mode) {
    case ui::LineBreakMode::byTruncatingHead:
        return PANGO_ELLIPSIZE_START;
    case ui::LineBreakMode::byTruncatingMiddle:
        return PANGO_ELLIPSIZE_MIDDLE;
    case ui::LineBreakMode::byTruncatingTail:
        return PANGO_ELLIPSIZE_END;
    default:
        return PANGO_ELLIPSIZE_NONE;
    }
}

PangoAlignment pangoAlignment(ui::TextAlignment alignment) {
    switch (alignment) {
    case ui::TextAlignment::center:
        return PANGO_ALIGN_CENTER;
    case ui::TextAlignment::right:
        return PANGO_ALIGN_RIGHT;
    default:
        return PANGO_ALIGN_LEFT;
    }
}

// The share of the free width left of an unwrapped line.
double alignmentShare(ui::TextAlignment alignment) {
    switch (alignment) {
    case ui::TextAlignment::center:
        return 0.5;
    case ui::TextAlignment::right:
        return 1;
    default:
        return 0;
    }
}

// A single line that doesn't truncate keeps Pango's unset (negative) width, so it neither wraps
// nor aligns, and place shifts it by alignmentShare instead. Everything else gets the rectangle's
// width in Pango units, truncated to an int: 120.5 points × 1024 gives 123392.
void shape(PangoLayout* layout, const TextStyle& style, const graphics::Rect& rect) {
    const PangoEllipsizeMode ellipsize = ellipsizing(style.lineBreakMode);
    const bool singleLine = style.numberOfLines == 1;
    if (singleLine && ellipsize == PANGO_ELLIPSIZE_NONE)
        return; // unwrapped and clipped; placed by alignment when drawn
    pango_layout_set_width(layout, static_cast<int>(rect.width() * PANGO_SCALE));
    pango_layout_set_alignment(layout, pangoAlignment(style.alignment));
    pango_layout_set_justify(layout, style.alignment == ui::TextAlignment::justified);
    pango_layout_set_wrap(layout, style.lineBreakMode == ui::LineBreakMode::byCharWrapping
                                      ? PANGO_WRAP_CHAR
                                      : PANGO_WRAP_WORD_CHAR);
    pango_layout_set_ellipsize(layout, ellipsize);
    // Wrapping modes get no height limit: every line is laid out, and the clip in drawText cuts
    // off what overflows.
    if (ellipsize == PANGO_ELLIPSIZE_NONE)
        return;
    // A negative height caps the layout at that many lines before it ellipsizes; with 0 lines, the
    // rectangle's height in Pango units sets the cap instead.
    if (style.numberOfLines > 0)
        pango_layout_set_height(layout, -style.numberOfLines);
    else
        pango_layout_set_height(layout, static_cast<int>(rect.height() * PANGO_SCALE));
}

// The layout of the text in the rectangle and where its top left goes.
struct PlacedText {
    ui::TextLayout layout;
    graphics::Point origin;
    double height = 0;
};

PlacedText place(cairo_t* cairo, const ui::AttributedString& text, const TextStyle& style,
                 const graphics::Rect& rect) {
    // Brings the shared text context in line with this Cairo context's transform and font options
    // before the layout is made from it.
    pango_cairo_update_context(cairo, ui::textContext());
    ui::TextLayout layout = ui::makeTextLayout(text, style.font);
    shape(layout.get(), style, rect);

    PangoRectangle logical{};
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    const double width = static_cast<double>(logical.width) / PANGO_SCALE;
    const double height = static_cast<double>(logical.height) / PANGO_SCALE;
    double x = rect.minX();
    // Only the unwrapped single-line case still has width -1 here; a 40-point line centred in 100
    // points moves 30 to the right.
    if (pango_layout_get_width(layout.get()) < 0)
        x += (rect.width() - width) * alignmentShare(style.alignment);
    // A block taller than the rectangle gets a negative offset: 24 points centred in 20 starts 2
    // above minY.
    const double y =
        style.centredVertically ? rect.minY() + (rect.height() - height) / 2 : rect.minY();
    return {std::move(layout), {x, y}, height};
}

} // namespace

void drawText(cairo_t* cairo, const ui::AttributedString& text, const TextStyle& style,
              const graphics::Rect& rect) {
    // Nothing is drawn for empty text or for a rectangle with zero or negative size.
    if (text.length() == 0 || rect.width() <= 0 || rect.height() <= 0)
        return;
    const PlacedText placed = place(cairo, text, style, rect);
    const double y = placed.origin.y;

    // A single line taller than its label still shows whole, as it does on the platform.
    const bool singleLine = style.numberOfLines == 1;
    // Continuing the example, a line at -2 with height 24 in a 0–20 rectangle is clipped from -2
    // to 22; multi-line text keeps the rectangle's own clip.
    const double top = singleLine ? std::min(rect.minY(), y) : rect.minY();
    const double bottom = singleLine ? std::max(rect.maxY(), y + placed.height) : rect.maxY();
    cairo_save(cairo);
    cairo_rectangle(cairo, rect.minX(), top, rect.width(), bottom - top);
    cairo_clip(cairo);
    cairo_set_source_rgba(cairo, style.color.r, style.color.g, style.color.b, style.color.a);
    cairo_move_to(cairo, placed.origin.x, y);
    pango_cairo_show_layout(cairo, placed.layout.get());
    cairo_restore(cairo);
}

graphics::Rect caretAfterText(cairo_t* cairo, const ui::AttributedString& text,
                              const TextStyle& style, const graphics::Rect& rect) {
    const PlacedText placed = place(cairo, text, style, rect);
    PangoRectangle cursor{};
    // Pango indexes by bytes, so the byte size puts the cursor after the last character, multibyte
    // UTF-8 included, and empty text gives index 0. The strong position is used, and the caret is
    // caretWidth wide and as tall as the line.
    pango_layout_get_cursor_pos(placed.layout.get(), static_cast<int>(text.string().size()),
                                &cursor, nullptr);
    return graphics::Rect::make(placed.origin.x + static_cast<double>(cursor.x) / PANGO_SCALE,
                                placed.origin.y + static_cast<double>(cursor.y) / PANGO_SCALE,
                                caretWidth, static_cast<double>(cursor.height) / PANGO_SCALE);
}

} // namespace render
