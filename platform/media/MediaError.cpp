/*
 * Builds media-domain errors: plain ones with code 0, and libav ones that carry libav's code and
 * its message text after the operation name.
 */
#include "media/MediaError.h"

extern "C" {
#include <libavutil/error.h>
}

namespace media {

foundation::Error mediaError(std::string description) {
    return foundation::Error{std::string(errorDomain), 0, std::move(description)};
}

foundation::Error avError(int code, std::string_view operation) {
    char reason[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, reason, sizeof reason);
    return foundation::Error{std::string(errorDomain), code,
                             std::string(operation) + ": " + reason};
}

} // namespace media
