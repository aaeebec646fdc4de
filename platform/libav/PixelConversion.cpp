#include "libav/PixelConversion.h"

#include "imageio/ImageIOError.h"
#include "imageio/PictureLimits.h"
#include "libav/Handles.h"

#include <string>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace libav {
namespace {

using imageio::ErrorCode;
using imageio::makeError;

// libswscale's vector code stores whole blocks of pixels, so it writes past the last pixel of
// a row (up to 56 bytes for RGBA rows packed back to back). It expects rows laid out as libav
// lays out its own pictures: a line size aligned to the vector width and padding after the
// last row, which av_image_alloc gives for this alignment (the widest vectors, AVX-512).
constexpr int scalerAlignment = 64;

std::string sizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

} // namespace

ImageResult convertToRgba(const SourcePixels& source, int width, int height) {
    if (auto status = imageio::checkPixelSize(width, height); !status)
        return status.error();
    // Full chroma interpolation and accurate rounding keep a same-size conversion exact for
    // RGB sources; bicubic filtering scales the kernel with the factor, so shrinking averages.
    const int flags = SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP;
    ScalerPtr scaler(sws_getContext(source.width, source.height, source.format, width, height,
                                    AV_PIX_FMT_RGBA, flags, nullptr, nullptr, nullptr));
    if (!scaler)
        return makeError(ErrorCode::encodingFailed, std::string("cannot convert ") +
                                                        av_get_pix_fmt_name(source.format) + " " +
                                                        sizeText(source.width, source.height) +
                                                        " to RGBA " + sizeText(width, height));
    return scaleIntoImage(*scaler, source, width, height);
}

foundation::Expected<std::unique_ptr<PackedPicture>> PackedPicture::make(AVPixelFormat format,
                                                                         int width, int height) {
    if (auto status = imageio::checkPixelSize(width, height); !status)
        return status.error();
    auto picture = std::make_unique<PackedPicture>(Key{});
    if (av_image_alloc(picture->planes_, picture->lineSizes_, width, height, format,
                       scalerAlignment) < 0)
        return makeError(ErrorCode::unsupportedSize, std::string("cannot hold a ") +
                                                         av_get_pix_fmt_name(format) +
                                                         " picture of " + sizeText(width, height));
    picture->format_ = format;
    picture->width_ = width;
    picture->height_ = height;
    return picture;
}

PackedPicture::PackedPicture(Key) {}

PackedPicture::~PackedPicture() {
    av_freep(&planes_[0]);
}

foundation::Status scaleInto(SwsContext& scaler, const SourcePixels& source,
                             PackedPicture& picture) {
    uint8_t* const planes[4] = {picture.pixels()};
    const int lineSizes[4] = {picture.stride()};
    const int rows =
        sws_scale(&scaler, source.planes, source.lineSizes, 0, source.height, planes, lineSizes);
    if (rows != picture.height())
        return makeError(ErrorCode::encodingFailed, "pixel conversion produced " +
                                                        std::to_string(rows) + " of " +
                                                        std::to_string(picture.height()) + " rows");
    return {};
}

ImageResult scaleIntoImage(SwsContext& scaler, const SourcePixels& source, int width, int height) {
    auto picture = PackedPicture::make(AV_PIX_FMT_RGBA, width, height);
    if (!picture)
        return picture.error();
    if (auto status = scaleInto(scaler, source, **picture); !status)
        return status.error();
    const int rowBytes = width * 4;
    std::vector<uint8_t> rgba(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
    av_image_copy_plane(rgba.data(), rowBytes, (*picture)->pixels(), (*picture)->stride(), rowBytes,
                        height);
    return graphics::Image::make(width, height, std::move(rgba));
}

} // namespace libav
