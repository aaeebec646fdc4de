#pragma once

// Internal to photos: the asset folders of a library, and carrying out the creation requests
// of one change block in them.

#include "foundation/Error.h"
#include "photos/AssetCreationRequest.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace photos {

// <library>/Assets: where every asset has a folder of its own.
[[nodiscard]] std::filesystem::path assetsFolder(const std::filesystem::path& library);
// The asset's folder in assetsFolder, named by the UUID that starts its identifier.
[[nodiscard]] std::filesystem::path assetFolder(const std::filesystem::path& library,
                                                const std::string& localIdentifier);

// Copies each request's resources into a folder of its own (assetFolder), checks
// them (an image that decodes, a movie that opens) and lists the new assets in the index, all
// or nothing: on any failure the new folders are removed and the index is left as it was.
[[nodiscard]] foundation::Status
importAssets(const std::filesystem::path& library,
             const std::vector<std::shared_ptr<const AssetCreationRequest>>& requests);

} // namespace photos
