#pragma once

// Changes to the shared photo library made and awaited from a test.

#include "foundation/Error.h"
#include "foundation/Url.h"
#include "photos/AssetChangeRequest.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ChangeOutcome {
    bool success = false;
    std::optional<foundation::Error> error;
    // Where the completion ran.
    bool onLibraryQueue = false;
    bool onMainThread = false;
};

// Performs the change on the shared library and waits (real time, at most 60 s) for its
ChangeOutcome performChange(const std::function<void()>& changes);

// Adds one photo from the bytes; the new identifier, or "" when the change failed.
std::string addPhoto(const std::string& imageData);
// Adds one video from the file; the new identifier, or "" when the change failed.
std::string addVideo(const std::filesystem::path& movie);

// The number of rows of the index that the SQL query counts, read with the sqlite3 tool.
int countInIndex(const std::string& whereClause = "1");

// Real media made by ffmpeg in the sandbox, once per process.
const std::filesystem::path& pngPhoto();     // 640×480 test card
const std::filesystem::path& gifAnimation(); // 80×60, 5 frames
const std::filesystem::path& mp4Movie();     // 64×48 H.264, 1 s
const std::filesystem::path& movMovie();     // 96×64 H.264 QuickTime, 1 s

// A Live Photo's files made by our own writers from a 320×240 test pattern: a JPEG whose maker
// note carries `stillIdentifier` and a QuickTime movie whose content identifier is
// `movieIdentifier`. Throws when a step fails.
struct LivePhotoFiles {
    std::filesystem::path still;
    std::filesystem::path movie;
};
LivePhotoFiles livePhotoFiles(const std::string& name, const std::string& stillIdentifier,
                              const std::string& movieIdentifier);

} // namespace testsupport
