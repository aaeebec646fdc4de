/*
 * Measures text through a Pango layout from makeTextLayout; both boundingRect overloads end in the
 * one helper, and the plain-string one first wraps its text in an AttributedString.
 */
#include "ui/TextMeasurement.h"

#include "ui/TextLayout.h"

#include <cmath>
#include <pango/pango.h>

namespace ui {
namespace {

graphics::Rect measure(const AttributedString& text, const Font& defaultFont, double width) {
    TextLayout layout = makeTextLayout(text, defaultFont);
    if (width > 0 && std::isfinite(width)) {
        // Pango widths are in Pango units, so 100 points becomes 100 * PANGO_SCALE; a zero,
        // negative or infinite width skips this and leaves the layout unwrapped.
        pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    PangoRectangle logical{};
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return graphics::Rect::make(0, 0, static_cast<double>(logical.width) / PANGO_SCALE,
                                static_cast<double>(logical.height) / PANGO_SCALE);
}

} // namespace

graphics::Rect boundingRect(std::string_view text, const Font& font, double width) {
    return measure(AttributedString(std::string(text)), font, width);
}

graphics::Rect boundingRect(const AttributedString& text, const Font& defaultFont, double width) {
    return measure(text, defaultFont, width);
}

} // namespace ui
