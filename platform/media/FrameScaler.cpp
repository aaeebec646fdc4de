/*
 * Converts a decoded libav frame into an RGBA image with libswscale, keeping one cached conversion
 * context in scaler_ that is reused while sizes and pixel format stay the same.
 */
#include "media/FrameScaler.h"

#include "media/MediaError.h"

#include <vector>

namespace media::detail {

foundation::Expected<std::shared_ptr<const graphics::Image>>
FrameScaler::scale(const AVFrame& frame, int width, int height) {
    // Scales the whole frame.
    return scaleTopLeft(frame, frame.width, frame.height, width, height);
}

foundation::Expected<std::shared_ptr<const graphics::Image>>
FrameScaler::scaleTopLeft(const AVFrame& frame, int sourceWidth, int sourceHeight, int width,
                          int height) {
    if (width <= 0 || height <= 0)
        return mediaError("an empty frame size was asked for");
    // The source is the top-left sourceWidth by sourceHeight of the frame, so it may not exceed
    // the frame; a negative format means there is no decoded picture.
    if (frame.format < 0 || sourceWidth <= 0 || sourceHeight <= 0 || sourceWidth > frame.width ||
        sourceHeight > frame.height)
        return mediaError("no decoded frame to scale");
    // sws_getCachedContext frees the old context itself when it has to make a new one.
    SwsContext* scaler = sws_getCachedContext(
        scaler_.release(), sourceWidth, sourceHeight, static_cast<AVPixelFormat>(frame.format),
        width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    // The returned context is owned again even when null, so a failed call keeps no stale context.
    scaler_.reset(scaler);
    if (scaler == nullptr)
        return mediaError("cannot convert frames of this pixel format");

    // Tightly packed RGBA: 640 by 480 gives 1,228,800 bytes with rows 2560 bytes apart.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {width * 4, 0, 0, 0};
    // Converts sourceHeight rows, starting at the frame's first row.
    const int rows =
        sws_scale(scaler, frame.data, frame.linesize, 0, sourceHeight, planes, strides);
    if (rows < 0)
        return avError(rows, "cannot convert a video frame");
    auto image = graphics::Image::make(width, height, std::move(rgba));
    if (!image)
        return mediaError("cannot make an image of the video frame");
    return image;
}

} // namespace media::detail
