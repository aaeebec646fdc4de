#include "media/internal/LibavConversions.h"

extern "C" {
#include <libavutil/macros.h>
}

namespace media::detail {

// Codec tags are compared with our own spelling of the codes outside this module.
static_assert(fourCharacterCode("mebx") == MKTAG('m', 'e', 'b', 'x'));

AVRational toLibav(Rational rational) {
    return {rational.num, rational.den};
}

Rational fromLibav(AVRational rational) {
    return {rational.num, rational.den};
}

MediaType mediaTypeOf(AVMediaType type) {
    switch (type) {
    case AVMEDIA_TYPE_VIDEO:
        return MediaType::video;
    case AVMEDIA_TYPE_AUDIO:
        return MediaType::audio;
    case AVMEDIA_TYPE_SUBTITLE:
        return MediaType::subtitle;
    default:
        return MediaType::other;
    }
}

Codec codecOf(AVCodecID codec) {
    return codec == AV_CODEC_ID_AAC ? Codec::aac : Codec::other;
}

} // namespace media::detail
