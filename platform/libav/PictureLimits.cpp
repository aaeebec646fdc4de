#include "libav/PictureLimits.h"

#include "imageio/PictureLimits.h"

#include <string>

namespace libav {
namespace {

// libav checks only the pixel count; the side is checked here, where the decoder asks for the
// picture's memory after reading its size and before decoding a pixel into it.
int allocateAllowedPicture(AVCodecContext* decoder, AVFrame* frame, int flags) {
    if (decoder->codec_type == AVMEDIA_TYPE_VIDEO &&
        !imageio::isPictureSizeAllowed(decoder->width, decoder->height))
        return AVERROR(EINVAL);
    return avcodec_default_get_buffer2(decoder, frame, flags);
}

} // namespace

void limitPictureSize(AVCodecContext& decoder) {
    // avcodec_open2 checks the size the context holds against max_pixels and fails for a larger
    // one, but a size copied from a container is only its claim: the stream is judged by the
    // size its own pictures declare.
    if (!imageio::isPictureSizeAllowed(decoder.width, decoder.height))
        decoder.width = decoder.height = 0;
    decoder.max_pixels = imageio::maximumPicturePixels;
    decoder.get_buffer2 = allocateAllowedPicture;
#if LIBAVCODEC_VERSION_MAJOR < 60
    // libavcodec 59 warns at every opening unless a custom allocator is marked safe for frame
    // threads, which this stateless one is; its documentation asks for this version test.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    decoder.thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
}

int addPictureSizeLimit(AVDictionary** decoderOptions) {
    return av_dict_set(decoderOptions, "max_pixels",
                       std::to_string(imageio::maximumPicturePixels).c_str(), 0);
}

} // namespace libav
