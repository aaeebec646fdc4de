#pragma once

// The largest picture the platform decodes, as a still image or as a video frame. A small file
// can claim a huge picture (a few hundred kilobytes of JPEG may declare 10000×10000 pixels, a
// gigabyte to decode), so anything larger is refused as unreadable before it is decoded in full.
// libav/PictureLimits.h makes libav's decoders keep to them.
//
// Header-only: the libav module applies these limits and reports in this module's error domain,
// and this module links libav, so libav must not need this module's library.

#include "foundation/Error.h"
#include "imageio/ImageIOError.h"

#include <cstdint>
#include <string>

namespace imageio {

inline constexpr int maximumPictureSide = 8192;
inline constexpr int64_t maximumPicturePixels = 40'000'000;

// True for positive sides within both limits.
[[nodiscard]] constexpr bool isPictureSizeAllowed(int width, int height) {
    return width > 0 && height > 0 && width <= maximumPictureSide && height <= maximumPictureSide &&
           static_cast<int64_t>(width) * height <= maximumPicturePixels;
}

// Fails (unsupportedSize) for sizes outside the picture limits, so hostile headers that claim
// huge dimensions never reach an allocation or a decode.
[[nodiscard]] inline foundation::Status checkPixelSize(int width, int height) {
    if (!isPictureSizeAllowed(width, height))
        return makeError(ErrorCode::unsupportedSize, "unsupported image size " +
                                                         std::to_string(width) + "x" +
                                                         std::to_string(height));
    return {};
}

} // namespace imageio
