#pragma once

#include <filesystem>
#include <string>

namespace photos {

// The platform's raw values.
enum class AssetResourceType {
    photo = 1,
    video = 2,
    pairedVideo = 9,
};

// One file of an asset, as the library keeps it.
struct AssetResource {
    AssetResourceType type = AssetResourceType::photo;
    // The name the file had when it was added (the library's own name for added bytes).
    std::string originalFilename;
    std::string assetLocalIdentifier;
    // Where the library keeps the file. Read it; never change or remove it.
    std::filesystem::path file;

    bool operator==(const AssetResource&) const = default;
};

} // namespace photos
