#pragma once

// libav's values in the media module's own plain types, and back.

#include "media/AssetTrack.h"
#include "media/Rational.h"
#include "media/SampleBuffer.h"

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/avutil.h>
#include <libavutil/rational.h>
}

namespace media::detail {

[[nodiscard]] AVRational toLibav(Rational rational);
[[nodiscard]] Rational fromLibav(AVRational rational);

[[nodiscard]] MediaType mediaTypeOf(AVMediaType type);
[[nodiscard]] Codec codecOf(AVCodecID codec);

} // namespace media::detail
