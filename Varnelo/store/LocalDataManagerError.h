#pragma once

#include "foundation/Error.h"

namespace varnelo {

enum class LocalDataManagerError {
    // The favourites database was used from a queue other than the main queue.
    wrongQueue,
};

inline constexpr const char* localDataManagerErrorDomain = "LocalDataManagerError";

// The error a LocalDataManagerError reports as: its domain, the case as code, and a text.
foundation::Error makeError(LocalDataManagerError error);

} // namespace varnelo
