#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace media {

// Key spaces and data types of QuickTime metadata, as the platform names them.
inline constexpr const char* metadataKeySpaceQuickTimeMetadata = "mdta";
inline constexpr const char* metadataDataTypeUTF8 = "com.apple.metadata.datatype.UTF-8";
inline constexpr const char* metadataDataTypeInt8 = "com.apple.metadata.datatype.int8";
inline constexpr const char* metadataDataTypeInt16 = "com.apple.metadata.datatype.int16";
inline constexpr const char* metadataDataTypeInt32 = "com.apple.metadata.datatype.int32";
inline constexpr const char* metadataDataTypeInt64 = "com.apple.metadata.datatype.int64";

// One metadata item: a key in a key space, a value, and the data type it is stored as.
struct MetadataItem {
    std::string keySpace;
    std::string key;
    std::variant<std::string, int64_t> value;
    std::string dataType;

    bool operator==(const MetadataItem&) const = default;
};

// The key of a timed metadata track: the items its samples may hold, by "<space>/<key>"
// identifier and data type.
struct MetadataSpecification {
    std::string identifier;
    std::string dataType;

    bool operator==(const MetadataSpecification&) const = default;
};

// A time as a value at a time scale (units per second), as containers keep it.
struct MediaTime {
    int64_t value = 0;
    int32_t timescale = 1;

    [[nodiscard]] double seconds() const { return timescale > 0 ? double(value) / timescale : 0; }
    bool operator==(const MediaTime&) const = default;
};

struct MediaTimeRange {
    MediaTime start;
    MediaTime duration;
    bool operator==(const MediaTimeRange&) const = default;
};

// Items that hold over one stretch of a movie's time.
struct TimedMetadataGroup {
    std::vector<MetadataItem> items;
    MediaTimeRange timeRange;
};

} // namespace media
