#pragma once

#include "media/AssetTrack.h"
#include "media/Rational.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace media {

// What a sample carries, opaque outside the media module: a decoded picture, or the compressed
// bytes as the container holds them. Shared and never changed once made, so samples are copied
// and handed between queues freely.
class DecodedPicture;
class CompressedSample;

// One sample read from an asset: a decoded picture (from a decoding output) or the
// compressed bytes as the container holds them (from a passthrough output). Times are in
// `timeBase` units.
struct SampleBuffer {
    std::shared_ptr<const DecodedPicture> picture;
    std::shared_ptr<const CompressedSample> compressed;
    Rational timeBase{1, 1};

    // Seconds from the asset's start at which the sample is shown.
    [[nodiscard]] double presentationSeconds() const;
};

// The codecs a writer tells apart: it copies AAC sound and nothing else.
enum class Codec { other, aac };

// A four-character code ("mebx") as a codec tag holds it: the first character in the lowest byte.
[[nodiscard]] constexpr uint32_t fourCharacterCode(const char (&code)[5]) {
    uint32_t tag = 0;
    for (int i = 3; i >= 0; --i)
        tag = (tag << 8) | static_cast<unsigned char>(code[i]);
    return tag;
}

// What a track holds, as a writer needs it to store or re-encode its samples.
struct FormatDescription {
    MediaType mediaType = MediaType::other;
    Codec codec = Codec::other;
    // The sample entry's four-character code, as the container names it ("avc1", "mebx").
    uint32_t codecTag = 0;
    int width = 0;
    int height = 0;
    // The container's display matrix (QuickTime layout); identity when it has none.
    std::array<int32_t, 9> matrix{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    Rational frameRate{0, 1};
    int channels = 0;
    int sampleRate = 0;
    std::string extradata;
    Rational timeBase{1, 1};
};

} // namespace media
