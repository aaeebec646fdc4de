#include "media/internal/FrameScaler.h"

#include "libav/PixelConversion.h"
#include "media/MediaError.h"

namespace media::detail {

foundation::Expected<std::shared_ptr<const graphics::Image>>
FrameScaler::scale(const AVFrame& frame, int width, int height) {
    return scaleTopLeft(frame, frame.width, frame.height, width, height);
}

foundation::Expected<std::shared_ptr<const graphics::Image>>
FrameScaler::scaleTopLeft(const AVFrame& frame, int sourceWidth, int sourceHeight, int width,
                          int height) {
    if (width <= 0 || height <= 0)
        return mediaError("an empty frame size was asked for");
    if (frame.format < 0 || sourceWidth <= 0 || sourceHeight <= 0 || sourceWidth > frame.width ||
        sourceHeight > frame.height)
        return mediaError("no decoded frame to scale");
    // sws_getCachedContext frees the old context itself when it has to make a new one.
    SwsContext* scaler = sws_getCachedContext(
        scaler_.release(), sourceWidth, sourceHeight, static_cast<AVPixelFormat>(frame.format),
        width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    scaler_.reset(scaler);
    if (scaler == nullptr)
        return mediaError("cannot convert frames of this pixel format");

    const libav::SourcePixels source{frame.data, frame.linesize,
                                     static_cast<AVPixelFormat>(frame.format), sourceWidth,
                                     sourceHeight};
    auto image = libav::scaleIntoImage(*scaler, source, width, height);
    if (!image)
        return mediaError("cannot convert a video frame: " + image.error().description);
    return image;
}

} // namespace media::detail
