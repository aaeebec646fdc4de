/*
 * Loads a PNG into a Cairo image surface that the object owns and destroys with itself, and reads
 * single pixels from it. A failed load leaves an error surface in place, so call ok() before
 * width, height or at.
 */
#pragma once

#include <cairo.h>
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace desktoptest {

// The pixels of a PNG file as written by a screenshot, read back with Cairo; `at` gives RGB.
struct PngPixels {
    cairo_surface_t* surface;
    explicit PngPixels(const std::filesystem::path& path)
        : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~PngPixels() { cairo_surface_destroy(surface); }
    // Copying is deleted because two copies would each destroy the same surface.
    PngPixels(const PngPixels&) = delete;
    PngPixels& operator=(const PngPixels&) = delete;
    [[nodiscard]] bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    [[nodiscard]] int width() const { return cairo_image_surface_get_width(surface); }
    [[nodiscard]] int height() const { return cairo_image_surface_get_height(surface); }
    [[nodiscard]] std::uint32_t at(int x, int y) const {
        // Rows lie stride bytes apart, which can exceed width times four. The mask keeps the low
        // 24 bits of the native 32-bit pixel and drops the top byte.
        const auto* row = cairo_image_surface_get_data(surface) +
                          static_cast<std::size_t>(y) * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xffffff;
    }
};

} // namespace desktoptest
