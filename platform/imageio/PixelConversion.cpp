/*
 * Converts pixels described as libav planes into a packed RGBA image at a chosen size: the size is
 * checked, a libswscale context is built for the source format and size, all source rows are
 * scaled into one buffer, and the buffer becomes the image. Size failures report unsupportedSize,
 * scaler failures encodingFailed.
 */
#include "imageio/PixelConversion.h"

#include "imageio/ImageIOError.h"

#include <string>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace imageio {
namespace {

struct ScalerDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

std::string sizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

} // namespace

foundation::Status checkPixelSize(int width, int height) {
    // Zero or negative sides fail here, as do sizes av_image_check_size refuses as too large for
    // libav's picture buffers.
    if (width <= 0 || height <= 0 || av_image_check_size(width, height, 0, nullptr) < 0)
        return makeError(ErrorCode::unsupportedSize,
                         "unsupported image size " + sizeText(width, height));
    return {};
}

ImageResult convertToRgba(const SourcePixels& source, int width, int height) {
    if (auto status = checkPixelSize(width, height); !status)
        return status.error();
    // Full chroma interpolation and accurate rounding keep a same-size conversion exact for
    // RGB sources; bicubic filtering scales the kernel with the factor, so shrinking averages.
    const int flags = SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP;
    std::unique_ptr<SwsContext, ScalerDeleter> scaler(
        sws_getContext(source.width, source.height, source.format, width, height, AV_PIX_FMT_RGBA,
                       flags, nullptr, nullptr, nullptr));
    // sws_getContext gives null for a conversion it cannot set up; the message names both sizes,
    // such as 640x480.
    if (!scaler)
        return makeError(ErrorCode::encodingFailed, std::string("cannot convert ") +
                                                        av_get_pix_fmt_name(source.format) + " " +
                                                        sizeText(source.width, source.height) +
                                                        " to RGBA " + sizeText(width, height));

    // Width times height times 4 is computed in size_t rather than int; destination rows are
    // packed, four bytes per pixel, with no padding.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    uint8_t* const destination[4] = {rgba.data(), nullptr, nullptr, nullptr};
    const int destinationStride[4] = {width * 4, 0, 0, 0};
    const int rows = sws_scale(scaler.get(), source.planes, source.lineSizes, 0, source.height,
                               destination, destinationStride);
    // All source rows go in one call, so a full conversion returns every destination row.
    if (rows != height)
        return makeError(ErrorCode::encodingFailed, "pixel conversion produced " +
                                                        std::to_string(rows) + " of " +
                                                        std::to_string(height) + " rows");
    return graphics::Image::make(width, height, std::move(rgba));
}

} // namespace imageio
