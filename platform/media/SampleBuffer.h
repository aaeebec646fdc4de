#pragma once

#include "libav/Handles.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace media {

// One sample read from an asset: a decoded picture (from a decoding output) or the
// compressed bytes as the container holds them (from a passthrough output). Times are in
// `timeBase` units.
struct SampleBuffer {
    std::shared_ptr<const AVFrame> picture;
    std::shared_ptr<const AVPacket> packet;
    AVRational timeBase{1, 1};

    // Seconds from the asset's start at which the sample is shown.
    [[nodiscard]] double presentationSeconds() const {
        int64_t time = AV_NOPTS_VALUE;
        if (picture)
            time = picture->best_effort_timestamp != AV_NOPTS_VALUE ? picture->best_effort_timestamp
                                                                    : picture->pts;
        else if (packet)
            time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        return time == AV_NOPTS_VALUE ? 0 : static_cast<double>(time) * av_q2d(timeBase);
    }
};

// What a track holds, as a writer needs it to store or re-encode its samples.
struct FormatDescription {
    AVMediaType mediaType = AVMEDIA_TYPE_UNKNOWN;
    AVCodecID codec = AV_CODEC_ID_NONE;
    // The sample entry's four-character code, as the container names it ("avc1", "mebx").
    uint32_t codecTag = 0;
    int width = 0;
    int height = 0;
    // The container's display matrix (QuickTime layout); identity when it has none.
    std::array<int32_t, 9> matrix{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    AVRational frameRate{0, 1};
    int channels = 0;
    int sampleRate = 0;
    std::string extradata;
    AVRational timeBase{1, 1};
};

} // namespace media
