#include "media/internal/FrameScaler.h"

#include "libav/PixelConversion.h"
#include "media/MediaError.h"
#include "media/internal/PicturePool.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace media::detail {
namespace {

// libswscale fills the alpha of an opaque source with 255 and passes a source's alpha
// through as it is: straight. Cairo paints premultiplied pixels.
void premultiplyAlpha(libav::PackedPicture& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        uint8_t* pixel = picture.pixels() + static_cast<size_t>(y) * picture.stride();
        for (int x = 0; x < picture.width(); ++x, pixel += 4) {
            const unsigned alpha = pixel[3];
            if (alpha == 255)
                continue;
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = static_cast<uint8_t>((pixel[channel] * alpha + 127) / 255);
        }
    }
}

bool hasAlpha(AVPixelFormat format) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    return descriptor != nullptr && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
}

// Moves the view's planes to the kept part and sets its size to that part's. Edges land on
// whole pixels; a subsampled chroma plane starts on the sample that covers the first kept pixel.
foundation::Status cutToKept(AVFrame& view, const graphics::Rect& kept) {
    const auto edge = [](double fraction, int size) {
        return std::clamp(static_cast<int>(std::lround(fraction * size)), 0, size);
    };
    const int left = std::min(edge(kept.minX(), view.width), view.width - 1);
    const int top = std::min(edge(kept.minY(), view.height), view.height - 1);
    const int right = std::max(edge(kept.maxX(), view.width), left + 1);
    const int bottom = std::max(edge(kept.maxY(), view.height), top + 1);
    view.crop_left = static_cast<size_t>(left);
    view.crop_top = static_cast<size_t>(top);
    view.crop_right = static_cast<size_t>(view.width - right);
    view.crop_bottom = static_cast<size_t>(view.height - bottom);
    // Formats packed in bits cannot start at any pixel: libav then keeps the top left.
    if (av_frame_apply_cropping(&view, AV_FRAME_CROP_UNALIGNED) < 0 || view.width != right - left ||
        view.height != bottom - top)
        return mediaError("cannot cut frames of this pixel format");
    return {};
}

} // namespace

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
    const libav::SourcePixels source{frame.data, frame.linesize,
                                     static_cast<AVPixelFormat>(frame.format), sourceWidth,
                                     sourceHeight};
    SwsContext* scaler = scalerFor(source, width, height, AV_PIX_FMT_RGBA);
    if (scaler == nullptr)
        return mediaError("cannot convert frames of this pixel format");
    auto image = libav::scaleIntoImage(*scaler, source, width, height);
    if (!image)
        return mediaError("cannot convert a video frame: " + image.error().description);
    return image;
}

foundation::Expected<std::shared_ptr<const VideoPicture>>
FrameScaler::scaleIntoPicture(const AVFrame& frame, const graphics::Rect& kept, int width,
                              int height, PicturePool& pool) {
    if (width <= 0 || height <= 0)
        return mediaError("an empty frame size was asked for");
    if (frame.format < 0 || frame.width <= 0 || frame.height <= 0)
        return mediaError("no decoded frame to scale");
    // A shallow view: only its plane pointers and size change, the frame's buffers stay.
    AVFrame view = frame;
    if (auto status = cutToKept(view, kept); !status)
        return status.error();
    const libav::SourcePixels source{
        view.data, view.linesize, static_cast<AVPixelFormat>(view.format), view.width, view.height};
    SwsContext* scaler = scalerFor(source, width, height, AV_PIX_FMT_BGRA);
    if (scaler == nullptr)
        return mediaError("cannot convert frames of this pixel format");
    auto picture = pool.make(width, height, [&](libav::PackedPicture& pixels) {
        auto status = libav::scaleInto(*scaler, source, pixels);
        if (status && hasAlpha(source.format))
            premultiplyAlpha(pixels);
        return status;
    });
    if (!picture)
        return mediaError("cannot convert a video frame: " + picture.error().description);
    return picture;
}

SwsContext* FrameScaler::scalerFor(const libav::SourcePixels& source, int width, int height,
                                   AVPixelFormat format) {
    // sws_getCachedContext frees the old context itself when it has to make a new one.
    SwsContext* scaler =
        sws_getCachedContext(scaler_.release(), source.width, source.height, source.format, width,
                             height, format, SWS_BILINEAR, nullptr, nullptr, nullptr);
    scaler_.reset(scaler);
    return scaler;
}

} // namespace media::detail
