#include "foundation/SystemError.h"

#include <string.h>

namespace foundation {

Error systemError(int errnoValue) {
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not live in the buffer.
    const char* text = ::strerror_r(errnoValue, buffer, sizeof buffer);
    return Error{posixErrorDomain, errnoValue, text};
}

} // namespace foundation
