#include "render/ImageCache.h"

#include <cairo.h>
#include <cstring>

namespace render {
namespace {

// Frames an image may go undrawn (scrolled away, a hidden tab) before its surface goes.
constexpr unsigned long framesKept = 120;

cairo_surface_t* convert(const graphics::Image& image) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.pixelWidth(), image.pixelHeight());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* target = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* source = image.rgba().data();
    for (int y = 0; y < image.pixelHeight(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(target + static_cast<size_t>(y) * stride);
        const uint8_t* from = source + static_cast<size_t>(y) * image.stride();
        for (int x = 0; x < image.pixelWidth(); ++x, from += 4) {
            const uint32_t alpha = from[3];
            // Video frames and photos are opaque: no multiplications for them.
            if (alpha == 255) {
                row[x] = 0xff000000u | uint32_t{from[0]} << 16 | uint32_t{from[1]} << 8 | from[2];
                continue;
            }
            const auto premultiplied = [alpha](uint32_t channel) {
                return (channel * alpha + 127) / 255;
            };
            row[x] = alpha << 24 | premultiplied(from[0]) << 16 | premultiplied(from[1]) << 8 |
                     premultiplied(from[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

} // namespace

ImageCache::~ImageCache() {
    for (auto& [key, entry] : entries_)
        cairo_surface_destroy(entry.surface);
}

cairo_surface_t* ImageCache::surface(const std::shared_ptr<const graphics::Image>& image) {
    if (!image)
        return nullptr;
    auto found = entries_.find(image.get());
    if (found != entries_.end() && found->second.image.lock() != image) {
        cairo_surface_destroy(found->second.surface);
        entries_.erase(found);
        found = entries_.end();
    }
    if (found == entries_.end()) {
        cairo_surface_t* made = convert(*image);
        if (!made)
            return nullptr;
        found = entries_.emplace(image.get(), Entry{image, made, frame_}).first;
    }
    found->second.lastFrame = frame_;
    return found->second.surface;
}

void ImageCache::endFrame() {
    ++frame_;
    std::erase_if(entries_, [this](auto& item) {
        const Entry& entry = item.second;
        const bool keep = !entry.image.expired() && frame_ - entry.lastFrame <= framesKept;
        if (!keep)
            cairo_surface_destroy(entry.surface);
        return !keep;
    });
}

} // namespace render
