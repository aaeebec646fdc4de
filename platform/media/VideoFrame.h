#pragma once

#include "graphics/Image.h"

#include <memory>

namespace media {

// A decoded picture, converted to RGBA at the size it was asked for.
struct VideoFrame {
    std::shared_ptr<const graphics::Image> image;
    // When the picture is shown, in seconds of its item.
    double time = 0;
};

// Which picture is wanted, at which pixel size.
struct FrameRequest {
    double time = 0;
    int width = 0;
    int height = 0;
    bool operator==(const FrameRequest&) const = default;
};

} // namespace media
