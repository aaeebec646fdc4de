/*
 * Owns a Cairo ARGB32 image surface and destroys it through SurfaceDeleter. Raw pixel reads flush
 * pending drawing first; raw writes must be followed by pixelsChanged so that Cairo drops what it
 * has cached. pixel() converts the stored premultiplied value back to straight alpha.
 */
#include "render/Canvas.h"

#include <algorithm>
#include <cairo.h>
#include <cassert>

namespace render {

void Canvas::SurfaceDeleter::operator()(_cairo_surface* surface) const {
    cairo_surface_destroy(surface);
}

// Each side is clamped to at least 1, so a zero or negative size gives a 1-by-1 canvas.
Canvas::Canvas(int pixelWidth, int pixelHeight)
    : pixelWidth_(std::max(1, pixelWidth)), pixelHeight_(std::max(1, pixelHeight)),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth_, pixelHeight_)) {
    // Creation is checked only where asserts are compiled in.
    assert(cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS);
    clear(graphics::Color::black());
}

Canvas::~Canvas() = default;

int Canvas::stride() const {
    return cairo_image_surface_get_stride(surface_.get());
}

const uint8_t* Canvas::pixels() const {
    // The flush completes pending Cairo drawing before the raw bytes are read.
    cairo_surface_flush(surface_.get());
    return cairo_image_surface_get_data(surface_.get());
}

uint8_t* Canvas::mutablePixels() {
    cairo_surface_flush(surface_.get());
    return cairo_image_surface_get_data(surface_.get());
}

void Canvas::pixelsChanged() {
    // Marking the surface dirty tells Cairo its memory changed behind its back.
    cairo_surface_mark_dirty(surface_.get());
}

graphics::Color Canvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_)
        return graphics::Color::clear();
    // Rows are stride() bytes apart, which can be more than 4 × width.
    const auto* row = pixels() + static_cast<size_t>(y) * static_cast<size_t>(stride());
    uint32_t value = 0;
    // Copying into a uint32_t reads the pixel in native byte order, matching ARGB32, so alpha is
    // always the top byte.
    std::copy_n(row + static_cast<size_t>(x) * 4, 4, reinterpret_cast<uint8_t*>(&value));
    const double alpha = static_cast<double>(value >> 24) / 255;
    // Fully transparent pixels return clear, which also avoids dividing by zero.
    if (alpha == 0)
        return graphics::Color::clear();
    const auto channel = [&](int shift) {
        // Undoes premultiplication: with alpha byte 128 (0.502) and red byte 64, red is
        // 64/255/0.502 ≈ 0.5. The min keeps rounding from going past 1.
        return std::min(1.0, static_cast<double>((value >> shift) & 0xff) / 255 / alpha);
    };
    return {channel(16), channel(8), channel(0), alpha};
}

void Canvas::clear(const graphics::Color& color) {
    cairo_t* cairo = cairo_create(surface_.get());
    // SOURCE replaces pixels instead of blending, so clearing to a translucent colour leaves
    // exactly that colour.
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cairo, color.r, color.g, color.b, color.a);
    cairo_paint(cairo);
    cairo_destroy(cairo);
}

foundation::Status Canvas::writePng(const std::filesystem::path& path) const {
    cairo_surface_flush(surface_.get());
    const cairo_status_t status = cairo_surface_write_to_png(surface_.get(), path.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        return foundation::Error{"render", static_cast<int>(status),
                                 "cannot write " + path.string() + ": " +
                                     cairo_status_to_string(status)};
    return {};
}

} // namespace render
