#pragma once

// Internal to imageio: the one place that drives libswscale.

#include "foundation/Error.h"
#include "graphics/Image.h"

#include <cstdint>
#include <memory>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace imageio {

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

// Fails (unsupportedSize) for sizes libav refuses to allocate, so hostile headers that claim
// huge dimensions never reach an allocation.
[[nodiscard]] foundation::Status checkPixelSize(int width, int height);

} // namespace imageio
