#pragma once

#include "foundation/Error.h"
#include "graphics/Image.h"
#include "libav/Handles.h"

#include <memory>

namespace media::detail {

// Turns decoded frames into RGBA images of a requested pixel size. The libswscale context is
// made from the first real frame and kept while frames and size stay alike.
class FrameScaler {
public:
    [[nodiscard]] foundation::Expected<std::shared_ptr<const graphics::Image>>
    scale(const AVFrame& frame, int width, int height);
    // Only the frame's top-left `sourceWidth` × `sourceHeight` pixels, which lie within it.
    [[nodiscard]] foundation::Expected<std::shared_ptr<const graphics::Image>>
    scaleTopLeft(const AVFrame& frame, int sourceWidth, int sourceHeight, int width, int height);

private:
    libav::ScalerPtr scaler_;
};

} // namespace media::detail
