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

// A picture from av_image_alloc, whose pixels are all in one block starting at the first plane.
struct AlignedPicture {
    uint8_t* planes[4] = {};
    int lineSizes[4] = {};
    AlignedPicture() = default;
    AlignedPicture(const AlignedPicture&) = delete;
    AlignedPicture& operator=(const AlignedPicture&) = delete;
    ~AlignedPicture() { av_freep(&planes[0]); }
};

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

ImageResult scaleIntoImage(SwsContext& scaler, const SourcePixels& source, int width, int height) {
    if (auto status = imageio::checkPixelSize(width, height); !status)
        return status.error();
    AlignedPicture picture;
    if (const int made = av_image_alloc(picture.planes, picture.lineSizes, width, height,
                                        AV_PIX_FMT_RGBA, scalerAlignment);
        made < 0)
        return makeError(ErrorCode::unsupportedSize,
                         "cannot hold an RGBA picture of " + sizeText(width, height));
    const int rows = sws_scale(&scaler, source.planes, source.lineSizes, 0, source.height,
                               picture.planes, picture.lineSizes);
    if (rows != height)
        return makeError(ErrorCode::encodingFailed, "pixel conversion produced " +
                                                        std::to_string(rows) + " of " +
                                                        std::to_string(height) + " rows");
    const int rowBytes = width * 4;
    std::vector<uint8_t> rgba(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
    av_image_copy_plane(rgba.data(), rowBytes, picture.planes[0], picture.lineSizes[0], rowBytes,
                        height);
    return graphics::Image::make(width, height, std::move(rgba));
}

} // namespace libav
