/*
 * Builds Pango layouts for attributed strings on a per-thread Pango context with unhinted metrics.
 * The string's bytes become the layout text and the default font its base description. Each run's
 * font and foreground colour is laid over its range as an attribute, with run ranges taken as byte
 * offsets. The deleters wrap Pango's free and unref calls, so each description and attribute list
 * made here is released when it leaves scope.
 */
#include "ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <pango/pangocairo.h>

namespace ui {
namespace {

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
    // The weight is cast directly, so Font weights must already use Pango's numeric scale.
    pango_font_description_set_weight(description.get(), static_cast<PangoWeight>(font.weight()));
    pango_font_description_set_style(description.get(),
                                     font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // The platform's sizes are device-independent pixels, not typographic points at 96 dpi.
    pango_font_description_set_absolute_size(description.get(), font.pointSize() * PANGO_SCALE);
    return description;
}

guint16 channel16(double value) {
    // Clamps to 0–1 and scales to 16 bits: 0.5 gives lround(32767.5) = 32768.
    return static_cast<guint16>(std::lround(std::clamp(value, 0.0, 1.0) * 65535));
}

void insertRange(PangoAttrList* list, PangoAttribute* attribute, const TextRange& range) {
    attribute->start_index = static_cast<guint>(range.location);
    // The end index is exclusive, one past the run's last byte.
    attribute->end_index = static_cast<guint>(range.location + range.length);
    pango_attr_list_insert(list, attribute);
}

void setAttributes(PangoLayout* layout, const AttributedString& text) {
    std::unique_ptr<PangoAttrList, AttributeListDeleter> list(pango_attr_list_new());
    // The attribute keeps its default full range, so hyphen insertion is off for the whole text.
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
            // Alpha needs its own attribute, because pango_attr_foreground_new takes only red,
            // green and blue.
            insertRange(list.get(), pango_attr_foreground_alpha_new(channel16(color->a)),
                        run.range);
        }
    }
    // The layout takes its own reference to the list, so the unref at scope end leaves the
    // attributes in place.
    pango_layout_set_attributes(layout, list.get());
}

} // namespace

PangoContext* textContext() {
    // Built once per thread on first call, so no Pango context is shared between threads.
    thread_local std::unique_ptr<PangoContext, GObjectDeleter> context = [] {
        std::unique_ptr<PangoContext, GObjectDeleter> made(
            pango_font_map_create_context(pango_cairo_font_map_get_default()));
        cairo_font_options_t* options = cairo_font_options_create();
        // Unhinted metrics give the fractional sizes the platform measures, so text placed by
        // its measured size fits when drawn.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(made.get(), options);
        // Pango copies the font options, so they are destroyed right after.
        cairo_font_options_destroy(options);
        return made;
    }();
    return context.get();
}

TextLayout makeTextLayout(const AttributedString& text, const Font& defaultFont) {
    TextLayout layout(pango_layout_new(textContext()));
    pango_layout_set_text(layout.get(), text.string().data(),
                          static_cast<int>(text.string().size()));
    // Sets the base font for every byte no run overrides; Pango copies the description, so the
    // temporary is freed at once.
    pango_layout_set_font_description(layout.get(), describe(defaultFont).get());
    setAttributes(layout.get(), text);
    return layout;
}

} // namespace ui
