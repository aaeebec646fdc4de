/*
 * Keeps Cairo surfaces for images and video pictures, keyed by the content's address. cached finds
 * a surface or makes one (by converting an image's pixels or wrapping a picture's) and stamps it
 * with the current frame number. endFrame advances that number and destroys each surface whose
 * content has expired or that has gone unused for more than framesKept frames. Eviction therefore
 * depends on endFrame running once per frame.
 */
#include "render/ImageCache.h"

#include "media/VideoPicture.h"

#include <cairo.h>
#include <cassert>

namespace render {
namespace {

// Frames an image may go undrawn (scrolled away, a hidden tab) before its surface goes.
constexpr unsigned long framesKept = 120;

cairo_surface_t* failedOrMade(cairo_surface_t* surface) {
    // Cairo reports failure as an error surface rather than null; that surface still has to be
    // destroyed, and callers get null instead.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        return surface;
    cairo_surface_destroy(surface);
    return nullptr;
}

cairo_surface_t* convert(const graphics::Image& image) {
    cairo_surface_t* surface = failedOrMade(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.pixelWidth(), image.pixelHeight()));
    if (!surface)
        return nullptr;
    // Direct writes to the pixel data need a flush before and cairo_surface_mark_dirty after.
    cairo_surface_flush(surface);
    unsigned char* target = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* source = image.rgba().data();
    for (int y = 0; y < image.pixelHeight(); ++y) {
        // Each side uses its own stride, since rows may be padded beyond width times four.
        auto* row = reinterpret_cast<uint32_t*>(target + static_cast<size_t>(y) * stride);
        const uint8_t* from = source + static_cast<size_t>(y) * image.stride();
        for (int x = 0; x < image.pixelWidth(); ++x, from += 4) {
            const uint32_t alpha = from[3];
            // Video frames and photos are opaque: no multiplications for them.
            if (alpha == 255) {
                // ARGB32 is one native-endian 32-bit word with alpha in the top byte, then red,
                // green and blue; writing whole words keeps that layout on any byte order.
                row[x] = 0xff000000u | uint32_t{from[0]} << 16 | uint32_t{from[1]} << 8 | from[2];
                continue;
            }
            const auto premultiplied = [alpha](uint32_t channel) {
                // Adding 127 rounds to nearest: red 255 at alpha 128 gives (32640 + 127) / 255 =
                // 128.
                return (channel * alpha + 127) / 255;
            };
            row[x] = alpha << 24 | premultiplied(from[0]) << 16 | premultiplied(from[1]) << 8 |
                     premultiplied(from[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

cairo_surface_t* convertImage(const void* image) {
    return convert(*static_cast<const graphics::Image*>(image));
}

// The picture's own pixels, which Cairo only reads; the picture outlives every draw of the
// surface because the cache draws a surface only while its picture is held.
cairo_surface_t* wrapPicture(const void* content) {
    const auto& picture = *static_cast<const media::VideoPicture*>(content);
    // Cairo needs a stride that is a multiple of 4 and at least the minimum for the width.
    assert(picture.stride() % 4 == 0 &&
           picture.stride() >=
               cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, picture.pixelWidth()));
    return failedOrMade(cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(picture.pixels()), CAIRO_FORMAT_ARGB32, picture.pixelWidth(),
        picture.pixelHeight(), picture.stride()));
}

} // namespace

ImageCache::~ImageCache() {
    for (auto& [key, entry] : entries_)
        cairo_surface_destroy(entry.surface);
}

cairo_surface_t* ImageCache::surface(const std::shared_ptr<const graphics::Image>& image) {
    return cached(image, convertImage);
}

cairo_surface_t* ImageCache::surface(const std::shared_ptr<const media::VideoPicture>& picture) {
    return cached(picture, wrapPicture);
}

cairo_surface_t* ImageCache::cached(const std::shared_ptr<const void>& content,
                                    cairo_surface_t* (*make)(const void* content)) {
    if (!content)
        return nullptr;
    auto found = entries_.find(content.get());
    // The same address with a weak reference that no longer locks to this content means the old
    // object died and a new one took its address, so the stale surface goes.
    if (found != entries_.end() && found->second.content.lock() != content) {
        cairo_surface_destroy(found->second.surface);
        entries_.erase(found);
        found = entries_.end();
    }
    if (found == entries_.end()) {
        cairo_surface_t* made = make(content.get());
        // Failures are not stored, so the next call tries again.
        if (!made)
            return nullptr;
        // Only a weak reference is kept, so the cache never keeps content alive.
        found = entries_.emplace(content.get(), Entry{content, made, frame_}).first;
    }
    found->second.lastFrame = frame_;
    return found->second.surface;
}

void ImageCache::endFrame() {
    ++frame_;
    std::erase_if(entries_, [this](auto& item) {
        const Entry& entry = item.second;
        // lastFrame never exceeds frame_, so the subtraction cannot wrap. E.g. last drawn at frame
        // 10: still kept at 130 (difference 120), dropped when frame_ reaches 131.
        const bool keep = !entry.content.expired() && frame_ - entry.lastFrame <= framesKept;
        if (!keep)
            cairo_surface_destroy(entry.surface);
        return !keep;
    });
}

} // namespace render
