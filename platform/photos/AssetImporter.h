#pragma once

// Internal to photos: carries out the creation requests of one change block.

#include "foundation/Error.h"
#include "photos/AssetCreationRequest.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace photos {

// Copies each request's resources into a folder of its own under <library>/Assets, checks
// them (an image that decodes, a movie that opens) and lists the new assets in the index, all
// or nothing: on any failure the new folders are removed and the index is left as it was.
[[nodiscard]] foundation::Status
importAssets(const std::filesystem::path& library,
             const std::vector<std::shared_ptr<const AssetCreationRequest>>& requests);

} // namespace photos
