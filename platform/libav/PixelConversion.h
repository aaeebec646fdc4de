#pragma once

// The one place that drives libswscale into our buffers: image decoding and resizing in imageio,
// and the media module's video frames through scaleIntoImage and, for the player, scaleInto.
// Failures carry imageio's error domain and codes (imageio/ImageIOError.h).

#include "foundation/Error.h"
#include "graphics/Image.h"

#include <cstdint>
#include <memory>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct SwsContext;

namespace libav {

using ImageResult = foundation::Expected<std::shared_ptr<const graphics::Image>>;

// Planes as libav describes them: up to four data pointers with their line sizes.
struct SourcePixels {
    const uint8_t* const* planes;
    const int* lineSizes;
    AVPixelFormat format;
    int width;
    int height;
};

// A packed picture (one plane, such as RGBA or BGRA) laid out as libswscale's vector code
// writes it: each row's line size aligned to the widest vectors, and padding after the last
// row. Owns its pixels, which are not cleared: the scaler fills every row.
class PackedPicture {
    struct Key {
        explicit Key() = default;
    };

public:
    // Fails (unsupportedSize) when a picture of this size cannot be held.
    [[nodiscard]] static foundation::Expected<std::unique_ptr<PackedPicture>>
    make(AVPixelFormat format, int width, int height);
    explicit PackedPicture(Key);
    ~PackedPicture();
    PackedPicture(const PackedPicture&) = delete;
    PackedPicture& operator=(const PackedPicture&) = delete;

    [[nodiscard]] AVPixelFormat format() const { return format_; }
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    // Bytes from one row to the next: a multiple of 64.
    [[nodiscard]] int stride() const { return lineSizes_[0]; }
    [[nodiscard]] uint8_t* pixels() { return planes_[0]; }
    [[nodiscard]] const uint8_t* pixels() const { return planes_[0]; }

private:
    AVPixelFormat format_ = AV_PIX_FMT_NONE;
    int width_ = 0;
    int height_ = 0;
    uint8_t* planes_[4] = {};
    int lineSizes_[4] = {};
};

// Converts the pixels to straight-alpha RGBA at the given size (the same size to convert only).
[[nodiscard]] ImageResult convertToRgba(const SourcePixels& source, int width, int height);

// Runs a scaler made for this source and the picture's format and size over all the source's
// rows. Fails (encodingFailed) when the scaler does not fill every row.
[[nodiscard]] foundation::Status scaleInto(SwsContext& scaler, const SourcePixels& source,
                                           PackedPicture& picture);

// scaleInto a packed RGBA picture of `width` × `height`, copied into a tight image.
[[nodiscard]] ImageResult scaleIntoImage(SwsContext& scaler, const SourcePixels& source, int width,
                                         int height);

} // namespace libav
