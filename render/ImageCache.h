#pragma once

#include "graphics/Image.h"

#include <map>
#include <memory>

struct _cairo_surface;

namespace render {

// Cairo surfaces for the images on screen, converted once (straight RGBA to premultiplied
// ARGB) and kept while the image lives and keeps being drawn. Images are immutable, so the
// pointer is the key; the weak reference tells a new image at a reused address apart.
class ImageCache {
public:
    ImageCache() = default;
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;
    ~ImageCache();

    // Owned by the cache; valid until the next endFrame().
    [[nodiscard]] _cairo_surface* surface(const std::shared_ptr<const graphics::Image>& image);
    // Drops the surfaces of images that are gone or were not drawn for a while.
    void endFrame();
    [[nodiscard]] size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<const graphics::Image> image;
        _cairo_surface* surface = nullptr;
        unsigned long lastFrame = 0;
    };

    std::map<const graphics::Image*, Entry> entries_;
    unsigned long frame_ = 0;
};

} // namespace render
