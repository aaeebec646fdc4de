#include "photos/LibrarySweep.h"

#include "foundation/LeftoverSweep.h"
#include "photos/AssetImporter.h"
#include "photos/LibraryIndex.h"

#include <set>
#include <vector>

namespace photos {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> abandonedFolders(const fs::path& folder) {
    std::vector<fs::path> abandoned;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code unreadable;
        if (entry->symlink_status(unreadable).type() == fs::file_type::directory &&
            foundation::isAbandoned(entry->path()))
            abandoned.push_back(entry->path());
    }
    return abandoned;
}

// The folders are looked at before the index is read: a folder that was old then and is not
// listed now belongs to no import still running, which would have written it moments before
// its row.
void removeUnlistedAssetFolders(const fs::path& library) {
    const auto candidates = abandonedFolders(assetsFolder(library));
    if (candidates.empty())
        return;
    auto index = LibraryIndex::open(library);
    if (!index)
        return;
    const auto identifiers = index->localIdentifiers();
    if (!identifiers)
        return;
    std::set<fs::path> listed;
    for (const auto& identifier : *identifiers)
        listed.insert(assetFolder(library, identifier));
    for (const auto& folder : candidates) {
        if (listed.contains(folder))
            continue;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

} // namespace

void sweepLibraryOnFirstUse(const fs::path& library) {
    foundation::sweepOnFirstUse(library, [library] {
        foundation::removeAbandonedTemporaries(library);
        removeUnlistedAssetFolders(library);
    });
}

} // namespace photos
