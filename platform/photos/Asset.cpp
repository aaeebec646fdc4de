/*
 * Gives Asset its fetch by identifier, which reads the shared library's index on disk, and the
 * lookup of a resource by type.
 */
#include "photos/Asset.h"

#include "foundation/Console.h"
#include "photos/LibraryIndex.h"
#include "photos/PhotoLibrary.h"

#include <algorithm>

namespace photos {

FetchResult Asset::fetchAssets(const std::vector<std::string>& localIdentifiers,
                               const FetchOptions& options) {
    // A library without access and an empty identifier list both return an empty result without
    // opening the index.
    if (!allowsAccess(PhotoLibrary::authorizationStatus()) || localIdentifiers.empty())
        return {};
    auto index = LibraryIndex::open(PhotoLibrary::shared().folder());
    // Open and fetch failures are printed and turned into an empty result, so callers see only
    // "nothing found".
    if (!index) {
        foundation::print(index.error().description);
        return {};
    }
    auto assets = index->fetch(localIdentifiers, options.fetchLimit);
    if (!assets) {
        foundation::print(assets.error().description);
        return {};
    }
    return std::move(*assets);
}

const AssetResource* Asset::resource(AssetResourceType type) const {
    auto found =
        std::find_if(resources.begin(), resources.end(),
                     [type](const AssetResource& resource) { return resource.type == type; });
    // Returns the first resource of the type, or null when there is none.
    return found == resources.end() ? nullptr : &*found;
}

} // namespace photos
