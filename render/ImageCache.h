#pragma once

#include "graphics/Image.h"

#include <map>
#include <memory>

struct _cairo_surface;

namespace media {
class VideoPicture;
}

namespace render {

// Cairo surfaces for the images and video pictures on screen, kept while the image or picture
// lives and keeps being drawn. An image is converted once (straight RGBA to premultiplied ARGB);
// a video picture is already in Cairo's format, so its surface only wraps its pixels. Both are
// immutable, so the pointer is the key; the weak reference tells a new one at a reused address
// apart.
class ImageCache {
public:
    ImageCache() = default;
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;
    ~ImageCache();

    // Owned by the cache; valid until the next endFrame().
    [[nodiscard]] _cairo_surface* surface(const std::shared_ptr<const graphics::Image>& image);
    [[nodiscard]] _cairo_surface*
    surface(const std::shared_ptr<const media::VideoPicture>& picture);
    // Drops the surfaces of images that are gone or were not drawn for a while.
    void endFrame();
    [[nodiscard]] size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<const void> content;
        _cairo_surface* surface = nullptr;
        unsigned long lastFrame = 0;
    };

    // The surface kept for the content, made by `make` when there is none (null on failure).
    _cairo_surface* cached(const std::shared_ptr<const void>& content,
                           _cairo_surface* (*make)(const void* content));

    std::map<const void*, Entry> entries_;
    unsigned long frame_ = 0;
};

} // namespace render
