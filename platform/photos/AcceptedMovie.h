#pragma once

#include "foundation/Error.h"

#include <filesystem>

namespace photos {

// Succeeds when the local file is a movie the library accepts as a video (see
// AssetChangeRequest::creationRequestForAssetFromVideo), judged as an added video is, so a caller
// can refuse a file before it keeps or adds it. A refusal says why (invalidResource). Any thread.
[[nodiscard]] foundation::Status checkAcceptedMovie(const std::filesystem::path& file);

} // namespace photos
