#pragma once

#include "foundation/Error.h"

#include <map>
#include <string>
#include <variant>

namespace photos {

// What a Live Photo request tells beside the Live Photo, keyed as on the platform.
using LivePhotoInfoValue = std::variant<bool, foundation::Error>;
using LivePhotoInfo = std::map<std::string, LivePhotoInfoValue>;

// Whether the answer is a stand-in that a final answer follows (a flag, in every answer).
inline constexpr const char* livePhotoInfoIsDegradedKey = "PHLivePhotoInfoIsDegradedKey";
// Why no Live Photo came (an error).
inline constexpr const char* livePhotoInfoErrorKey = "PHLivePhotoInfoErrorKey";

} // namespace photos
