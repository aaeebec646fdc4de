#pragma once

#include "graphics/Geometry.h"
#include "media/VideoPicture.h"

#include <memory>

namespace media {

// A decoded picture, converted for the renderer at the size and cut it was asked for.
struct VideoFrame {
    std::shared_ptr<const VideoPicture> image;
    // When the picture is shown, in seconds of its item.
    double time = 0;
};

// Which picture is wanted, at which pixel size, showing which part of the video.
struct FrameRequest {
    double time = 0;
    int width = 0;
    int height = 0;
    // Fractions of the video's width and height; the whole video unless cut to a layer.
    graphics::Rect kept = graphics::Rect::make(0, 0, 1, 1);
    bool operator==(const FrameRequest&) const = default;
};

} // namespace media
