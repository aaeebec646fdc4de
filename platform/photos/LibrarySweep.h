#pragma once

// Internal to photos: clearing away what killed processes left in a library.

#include <filesystem>

namespace photos {

// The first time the process uses the library in the folder, removes off the main queue the
// abandoned temporaries at its top level and every abandoned asset folder that the index does
// not list (see foundation/LeftoverSweep.h): an import writes an asset's folder before its
// index row, so an import that was killed leaves a folder nobody lists. When the index cannot
// be opened, nothing is removed from the asset folders. Later calls for the folder do nothing.
void sweepLibraryOnFirstUse(const std::filesystem::path& library);

} // namespace photos
