#pragma once

#include "foundation/Error.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace imageio {

// The phone maker's maker note pairs a still with its movie: an "Apple iOS" header and a
// big-endian directory whose entry 17 holds the asset identifier. These write that note and
// nothing else into it, replacing any maker note the image had; the image's other EXIF fields
// are kept (their values byte for byte) and its compressed picture is copied unchanged.

// The JPEG with the maker note. Fails (corruptData) when the bytes are not a JPEG or end
// before its compressed picture (the scan), or (encodingFailed) when the EXIF would not fit its
// segment.
[[nodiscard]] foundation::Expected<std::string>
jpegWithAssetIdentifier(std::string_view jpeg, std::string_view assetIdentifier);

// Writes the image at `source` to `destination` as a JPEG with the maker note, atomically.
// A source that is another image format (PNG, GIF) is encoded as JPEG at the best quality.
[[nodiscard]] foundation::Status
writeJpegWithAssetIdentifier(const std::filesystem::path& source,
                             const std::filesystem::path& destination,
                             std::string_view assetIdentifier);

// The asset identifier of the JPEG's "Apple iOS" maker note (entry 17); none when the bytes
// are not a JPEG or carry no such note or entry.
[[nodiscard]] std::optional<std::string> assetIdentifier(std::string_view jpeg);

} // namespace imageio
