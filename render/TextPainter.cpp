#include "render/TextPainter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <pango/pangocairo.h>

namespace render {
namespace {

struct GObjectDeleter {
    void operator()(void* object) const { g_object_unref(object); }
};
struct DescriptionDeleter {
    void operator()(PangoFontDescription* description) const {
        pango_font_description_free(description);
    }
};
struct AttributeListDeleter {
    void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};
using Description = std::unique_ptr<PangoFontDescription, DescriptionDeleter>;
using Layout = std::unique_ptr<PangoLayout, GObjectDeleter>;

// As the kit measures: the platform's sizes are pixels, not points at 96 dpi.
Description describe(const ui::Font& font) {
    Description description(pango_font_description_new());
    pango_font_description_set_family(description.get(), font.familyName().c_str());
    pango_font_description_set_weight(description.get(), static_cast<PangoWeight>(font.weight()));
    pango_font_description_set_style(description.get(),
                                     font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(description.get(), font.pointSize() * PANGO_SCALE);
    return description;
}

PangoContext* sharedContext() {
    thread_local std::unique_ptr<PangoContext, GObjectDeleter> context = [] {
        std::unique_ptr<PangoContext, GObjectDeleter> made(
            pango_font_map_create_context(pango_cairo_font_map_get_default()));
        cairo_font_options_t* options = cairo_font_options_create();
        // Unhinted metrics, as measured, so text placed by its measured size fits.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(made.get(), options);
        cairo_font_options_destroy(options);
        return made;
    }();
    return context.get();
}

guint16 channel16(double value) {
    return static_cast<guint16>(std::lround(std::clamp(value, 0.0, 1.0) * 65535));
}

void insertRange(PangoAttrList* list, PangoAttribute* attribute, const ui::TextRange& range) {
    attribute->start_index = static_cast<guint>(range.location);
    attribute->end_index = static_cast<guint>(range.location + range.length);
    pango_attr_list_insert(list, attribute);
}

void setAttributes(PangoLayout* layout, const ui::AttributedString& text) {
    std::unique_ptr<PangoAttrList, AttributeListDeleter> list(pango_attr_list_new());
    pango_attr_list_insert(list.get(), pango_attr_insert_hyphens_new(FALSE));
    for (const auto& run : text.runs()) {
        if (run.attributes.font)
            insertRange(list.get(), pango_attr_font_desc_new(describe(*run.attributes.font).get()),
                        run.range);
        if (const auto& color = run.attributes.foregroundColor) {
            insertRange(list.get(),
                        pango_attr_foreground_new(channel16(color->r), channel16(color->g),
                                                  channel16(color->b)),
                        run.range);
            insertRange(list.get(), pango_attr_foreground_alpha_new(channel16(color->a)),
                        run.range);
        }
    }
    pango_layout_set_attributes(layout, list.get());
}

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
    if (ellipsize == PANGO_ELLIPSIZE_NONE)
        return;
    if (style.numberOfLines > 0)
        pango_layout_set_height(layout, -style.numberOfLines);
    else
        pango_layout_set_height(layout, static_cast<int>(rect.height() * PANGO_SCALE));
}

} // namespace

void drawText(cairo_t* cairo, const ui::AttributedString& text, const TextStyle& style,
              const graphics::Rect& rect) {
    if (text.length() == 0 || rect.width() <= 0 || rect.height() <= 0)
        return;
    PangoContext* context = sharedContext();
    pango_cairo_update_context(cairo, context);
    Layout layout(pango_layout_new(context));
    pango_layout_set_text(layout.get(), text.string().data(),
                          static_cast<int>(text.string().size()));
    pango_layout_set_font_description(layout.get(), describe(style.font).get());
    setAttributes(layout.get(), text);
    shape(layout.get(), style, rect);

    PangoRectangle logical{};
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    const double width = static_cast<double>(logical.width) / PANGO_SCALE;
    const double height = static_cast<double>(logical.height) / PANGO_SCALE;
    double x = rect.minX();
    if (pango_layout_get_width(layout.get()) < 0)
        x += (rect.width() - width) * alignmentShare(style.alignment);
    const double y =
        style.centredVertically ? rect.minY() + (rect.height() - height) / 2 : rect.minY();

    // A single line taller than its label still shows whole, as it does on the platform.
    const bool singleLine = style.numberOfLines == 1;
    const double top = singleLine ? std::min(rect.minY(), y) : rect.minY();
    const double bottom = singleLine ? std::max(rect.maxY(), y + height) : rect.maxY();
    cairo_save(cairo);
    cairo_rectangle(cairo, rect.minX(), top, rect.width(), bottom - top);
    cairo_clip(cairo);
    cairo_set_source_rgba(cairo, style.color.r, style.color.g, style.color.b, style.color.a);
    cairo_move_to(cairo, x, y);
    pango_cairo_show_layout(cairo, layout.get());
    cairo_restore(cairo);
}

} // namespace render
