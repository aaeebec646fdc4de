#pragma once

#include "foundation/Error.h"
#include "graphics/Color.h"

#include <cstdint>
#include <filesystem>
#include <memory>

struct _cairo_surface;

namespace render {

// A picture in memory that the renderer draws into: 32-bit pixels, premultiplied ARGB in the
// machine's byte order (what Cairo and SDL's ARGB8888 textures use), rows `stride()` bytes
// apart. Made black and opaque.
class Canvas {
public:
    Canvas(int pixelWidth, int pixelHeight);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    [[nodiscard]] int pixelWidth() const { return pixelWidth_; }
    [[nodiscard]] int pixelHeight() const { return pixelHeight_; }
    [[nodiscard]] int stride() const;
    [[nodiscard]] const uint8_t* pixels() const;
    // For filling the canvas from elsewhere (a window's read-back); call pixelsChanged() after.
    [[nodiscard]] uint8_t* mutablePixels();
    void pixelsChanged();

    // The pixel's colour with straight alpha; transparent outside the canvas.
    [[nodiscard]] graphics::Color pixel(int x, int y) const;
    void clear(const graphics::Color& color);

    // Writes the canvas as a PNG file.
    [[nodiscard]] foundation::Status writePng(const std::filesystem::path& path) const;

    [[nodiscard]] _cairo_surface* surface() const { return surface_.get(); }

private:
    struct SurfaceDeleter {
        void operator()(_cairo_surface* surface) const;
    };

    int pixelWidth_;
    int pixelHeight_;
    std::unique_ptr<_cairo_surface, SurfaceDeleter> surface_;
};

} // namespace render
