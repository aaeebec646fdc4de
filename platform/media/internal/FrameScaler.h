#pragma once

#include "foundation/Error.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"
#include "libav/Handles.h"
#include "libav/PixelConversion.h"
#include "media/VideoPicture.h"

#include <memory>

namespace media::detail {

class PicturePool;

// Turns decoded frames into pictures of a requested pixel size: RGBA images, or the player's
// BGRA pictures. The libswscale context is made from the first real frame and kept while
// frames, sizes and formats stay alike.
class FrameScaler {
public:
    [[nodiscard]] foundation::Expected<std::shared_ptr<const graphics::Image>>
    scale(const AVFrame& frame, int width, int height);
    // Only the frame's top-left `sourceWidth` × `sourceHeight` pixels, which lie within it.
    [[nodiscard]] foundation::Expected<std::shared_ptr<const graphics::Image>>
    scaleTopLeft(const AVFrame& frame, int sourceWidth, int sourceHeight, int width, int height);
    // The part `kept` of the frame (fractions of its width and height) scaled to `width` ×
    // `height`, in one of the pool's buffers, premultiplied when the frame has alpha.
    [[nodiscard]] foundation::Expected<std::shared_ptr<const VideoPicture>>
    scaleIntoPicture(const AVFrame& frame, const graphics::Rect& kept, int width, int height,
                     PicturePool& pool);

private:
    // The context for this conversion, or null when libswscale cannot make one.
    SwsContext* scalerFor(const libav::SourcePixels& source, int width, int height,
                          AVPixelFormat format);

    libav::ScalerPtr scaler_;
};

} // namespace media::detail
