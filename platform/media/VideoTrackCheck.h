#pragma once

#include "foundation/Error.h"

#include <filesystem>

namespace media {

// Opens the local file the way a player item opens its media and succeeds when it holds a video
// track, so a file that passes is one the player can be given. Fails with the player's own
// reason when the file does not open as media, or when it has no video track. Blocks the
// calling thread while the container is probed; any thread.
[[nodiscard]] foundation::Status checkHasVideoTrack(const std::filesystem::path& file);

} // namespace media
