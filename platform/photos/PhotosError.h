#pragma once

#include "foundation/Error.h"

#include <string>

namespace photos {

inline constexpr const char* errorDomain = "PHPhotosErrorDomain";

// The platform's codes for the failures this library can have.
enum class ErrorCode {
    internalError = -1,
    invalidResource = 3302,
    missingResource = 3303,
    requestNotSupportedForAsset = 3306,
    accessRestricted = 3310,
    accessUserDenied = 3311,
};

inline foundation::Error makeError(ErrorCode code, std::string description) {
    return foundation::Error{errorDomain, static_cast<int>(code), std::move(description)};
}

} // namespace photos
