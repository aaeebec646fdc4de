#pragma once

#include "foundation/Error.h"
#include "foundation/Url.h"

#include <map>
#include <string>
#include <variant>

namespace photos {

// What an image request tells beside the image, keyed as on the platform.
using ImageInfoValue = std::variant<bool, foundation::Url, foundation::Error>;
using ImageInfo = std::map<std::string, ImageInfoValue>;

// The file the image was read from (a file address).
inline constexpr const char* imageFileUrlKey = "PHImageFileURLKey";
// Whether the image is a low-quality stand-in for a later one (a flag; always false here).
inline constexpr const char* imageResultIsDegradedKey = "PHImageResultIsDegradedKey";
// Why no image came (an error).
inline constexpr const char* imageErrorKey = "PHImageErrorKey";

// The platform's one-line description of such a dictionary:
// [AnyHashable("PHImageFileURLKey"): file:///a/b.jpg], "[:]" when it is empty.
[[nodiscard]] std::string description(const ImageInfo& info);

} // namespace photos
