#pragma once

// Internal to media: the boxes of a QuickTime movie's header, made from what QuickTimeWriter
// recorded of each track.

#include "foundation/Error.h"
#include "media/MetadataItem.h"
#include "media/QuickTimeWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace media {

enum class TrackKind { video, audio, metadata };

struct QuickTimeWriter::Track {
    struct SampleRecord {
        uint64_t offset = 0;
        uint32_t size = 0;
        int64_t decodeTime = 0;
        int64_t presentationTime = 0;
        int64_t duration = 0;
        bool isSync = true;
    };

    TrackKind kind = TrackKind::video;
    int timescale = 1;
    VideoFormat video;
    AudioFormat audio;
    std::vector<MetadataSpecification> keys;
    std::vector<SampleRecord> samples;
};

namespace detail {

// The "moov" box: "mvhd", one "trak" per track that has samples, and the file-level "meta".
[[nodiscard]] std::string movieBox(const std::vector<const QuickTimeWriter::Track*>& tracks,
                                   const std::vector<MetadataItem>& metadata);

// The value of an item as its data type stores it.
[[nodiscard]] foundation::Expected<std::string> encodedValue(const MetadataItem& item);

// The platform's well-known type number of a data type name; 0 when it has none.
[[nodiscard]] uint32_t wellKnownDataType(std::string_view dataType);

// Big-endian numbers and four-character codes, appended.
class ByteWriter {
public:
    ByteWriter& u8(uint64_t value) { return put(value, 1); }
    ByteWriter& u16(uint64_t value) { return put(value, 2); }
    ByteWriter& u24(uint64_t value) { return put(value, 3); }
    ByteWriter& u32(uint64_t value) { return put(value, 4); }
    ByteWriter& u64(uint64_t value) { return put(value, 8); }
    ByteWriter& zeros(std::size_t count) {
        bytes_.append(count, '\0');
        return *this;
    }
    ByteWriter& bytes(std::string_view bytes) {
        bytes_ += bytes;
        return *this;
    }
    [[nodiscard]] std::string take() { return std::move(bytes_); }

private:
    ByteWriter& put(uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i)
            bytes_ += static_cast<char>((value >> (8 * i)) & 0xFF);
        return *this;
    }
    std::string bytes_;
};

[[nodiscard]] std::string box(std::string_view type, std::string_view payload);

} // namespace detail
} // namespace media
