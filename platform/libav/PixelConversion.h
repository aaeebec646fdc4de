#pragma once

// The one place that drives libswscale into our images: image decoding and resizing in imageio,
// and the media module's video frames through scaleIntoImage. Failures carry imageio's error
// domain and codes (imageio/ImageIOError.h).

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

// Converts the pixels to straight-alpha RGBA at the given size (the same size to convert only).
[[nodiscard]] ImageResult convertToRgba(const SourcePixels& source, int width, int height);

// Runs a scaler made for this source and an RGBA destination of `width` × `height` over all
// the source's rows, into a buffer with the row alignment and tail padding libswscale's vector
// code writes into, and copies the picture into a tight image. Fails (encodingFailed) when the
// scaler does not fill every row.
[[nodiscard]] ImageResult scaleIntoImage(SwsContext& scaler, const SourcePixels& source, int width,
                                         int height);

} // namespace libav
