#pragma once

#include "foundation/Error.h"

namespace foundation {

// The error for a failed system call: errno and the C library's own text for it, in the
// domain the platform uses for POSIX errors.
Error systemError(int errnoValue);

inline constexpr const char* posixErrorDomain = "NSPOSIXErrorDomain";

} // namespace foundation
