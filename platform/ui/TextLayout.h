#pragma once

#include "ui/AttributedString.h"
#include "ui/Font.h"

#include <memory>
#include <pango/pango.h>

namespace ui {

// The one place text becomes a Pango layout, so what the kit measures and what the renderer
// draws are laid out alike: sizes in pixels (not points at 96 dpi), unhinted metrics, no
// inserted hyphens, each run's font and colour. Main queue only (the context is per thread).
struct GObjectDeleter {
    void operator()(void* object) const { g_object_unref(object); }
};
using TextLayout = std::unique_ptr<PangoLayout, GObjectDeleter>;

// The calling thread's Pango context, set up for unhinted metrics.
[[nodiscard]] PangoContext* textContext();

// A layout of the text in the default font with the runs' own fonts and colours; unwrapped.
[[nodiscard]] TextLayout makeTextLayout(const AttributedString& text, const Font& defaultFont);

} // namespace ui
