#pragma once

#include "foundation/Error.h"

#include <string>
#include <string_view>

namespace media {

// Every failure of the media module carries this domain.
inline constexpr std::string_view errorDomain = "media";

[[nodiscard]] foundation::Error mediaError(std::string description);

// A libav result turned into our error once, with libav's own text: "<operation>: <reason>".
[[nodiscard]] foundation::Error avError(int code, std::string_view operation);

} // namespace media
