#pragma once

#include "foundation/Error.h"

#include <string>

namespace imageio {

inline constexpr const char* errorDomain = "ImageIOErrorDomain";

enum class ErrorCode {
    // The bytes are none of the formats we read.
    unknownFormat = 1,
    // The bytes claim a format but do not decode.
    corruptData = 2,
    // Too large to hold in memory, or empty.
    unsupportedSize = 3,
    // The encoder or the scaler failed.
    encodingFailed = 4,
};

inline foundation::Error makeError(ErrorCode code, std::string description) {
    return foundation::Error{errorDomain, static_cast<int>(code), std::move(description)};
}

} // namespace imageio
