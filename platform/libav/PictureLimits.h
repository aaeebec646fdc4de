#pragma once

// The picture limits of imageio/PictureLimits.h, applied to libav's decoders.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
}

namespace libav {

// Makes a libav video decoder refuse a larger picture before it decodes it: libav's own
// `max_pixels`, and a frame allocator that refuses a longer side. Call after the stream's
// parameters are copied in and before avcodec_open2; a container's claim of a larger size is
// dropped, so the stream's own pictures are judged. Takes over the context's get_buffer2. A
// refused picture fails the decode call with a libav error, or gives no picture at all when
// the decoder skips what it cannot decode (H.264 does).
void limitPictureSize(AVCodecContext& decoder);

// The pixel limit as a decoder option ("max_pixels"), for options that open decoders on their
// own, such as the per-stream options of avformat_find_stream_info. A libav error code.
[[nodiscard]] int addPictureSizeLimit(AVDictionary** decoderOptions);

} // namespace libav
