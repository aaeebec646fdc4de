#pragma once

#include "photos/AssetResource.h"

#include <optional>
#include <string>
#include <vector>

namespace photos {

enum class MediaType { unknown = 0, image = 1, video = 2 };

struct FetchOptions {
    // At most this many assets; 0 for no limit.
    int fetchLimit = 0;
};

struct Asset;
// Assets in the library's order: the order they were added.
using FetchResult = std::vector<Asset>;

// A snapshot of one asset of the library. A value: later changes to the library do not alter it.
struct Asset {
    // Fetches, on the calling thread, the assets with these identifiers, each once, in the
    // library's order (not the order of the list). Identifiers that name nothing are skipped.
    // Without access (see PhotoLibrary::authorizationStatus) or when the library cannot be
    // read, nothing is found, as on the platform.
    [[nodiscard]] static FetchResult fetchAssets(const std::vector<std::string>& localIdentifiers,
                                                 const FetchOptions& options = {});

    // "<UUID>/L0/001", as the platform writes them.
    std::string localIdentifier;
    MediaType mediaType = MediaType::unknown;
    // The photo's size; for a video, its picture's coded size.
    int pixelWidth = 0;
    int pixelHeight = 0;
    std::vector<AssetResource> resources;

    // The resource of the type, if the asset has one.
    [[nodiscard]] const AssetResource* resource(AssetResourceType type) const;

    bool operator==(const Asset&) const = default;
};

} // namespace photos
