#include "ui/TextMeasurement.h"

#include <cmath>
#include <memory>
#include <pango/pangocairo.h>

namespace ui {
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

Description describe(const Font& font) {
    Description description(pango_font_description_new());
    pango_font_description_set_family(description.get(), font.familyName().c_str());
    pango_font_description_set_weight(description.get(), static_cast<PangoWeight>(font.weight()));
    pango_font_description_set_style(description.get(),
                                     font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // The platform's sizes are device-independent pixels, not typographic points at 96 dpi.
    pango_font_description_set_absolute_size(description.get(), font.pointSize() * PANGO_SCALE);
    return description;
}

PangoContext* sharedContext() {
    // One per thread, as the font map is; measuring happens on the main thread.
    thread_local std::unique_ptr<PangoContext, GObjectDeleter> context = [] {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        std::unique_ptr<PangoContext, GObjectDeleter> made(pango_font_map_create_context(map));
        cairo_font_options_t* options = cairo_font_options_create();
        // Unhinted metrics give the fractional sizes the platform measures.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(made.get(), options);
        cairo_font_options_destroy(options);
        return made;
    }();
    return context.get();
}

graphics::Rect measure(const AttributedString& text, const Font& defaultFont, double width) {
    std::unique_ptr<PangoLayout, GObjectDeleter> layout(pango_layout_new(sharedContext()));
    pango_layout_set_text(layout.get(), text.string().data(),
                          static_cast<int>(text.string().size()));
    pango_layout_set_font_description(layout.get(), describe(defaultFont).get());

    std::unique_ptr<PangoAttrList, AttributeListDeleter> attributes(pango_attr_list_new());
    pango_attr_list_insert(attributes.get(), pango_attr_insert_hyphens_new(FALSE));
    for (const auto& run : text.runs()) {
        if (!run.attributes.font)
            continue;
        PangoAttribute* attribute = pango_attr_font_desc_new(describe(*run.attributes.font).get());
        attribute->start_index = static_cast<guint>(run.range.location);
        attribute->end_index = static_cast<guint>(run.range.location + run.range.length);
        pango_attr_list_insert(attributes.get(), attribute);
    }
    pango_layout_set_attributes(layout.get(), attributes.get());

    if (width > 0 && std::isfinite(width)) {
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
