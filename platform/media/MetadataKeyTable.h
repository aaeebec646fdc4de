#pragma once

// Internal to media: the key table of a boxed timed metadata ("mebx") track, which
// libavformat does not keep, read from the movie's header, and the items of its samples.

#include "foundation/Error.h"
#include "media/MetadataItem.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace media::detail {

struct MetadataKey {
    // The number the track's samples name the key by.
    uint32_t localId = 0;
    MetadataSpecification definition;
};

// The keys of the movie's track at the index (in the order of its "trak" boxes).
[[nodiscard]] foundation::Expected<std::vector<MetadataKey>>
readMetadataKeyTable(const std::filesystem::path& movie, int trackIndex);

// The items of one sample: a run of boxes, each [size][local key id][value]. Items of keys
// the table does not hold, and values of unknown data types, are left out.
[[nodiscard]] std::vector<MetadataItem> metadataItems(std::string_view sample,
                                                      const std::vector<MetadataKey>& keys);

} // namespace media::detail
