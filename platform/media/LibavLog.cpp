/*
 * Lowers libav's process-wide log level so that only errors and worse are printed.
 */
#include "media/LibavLog.h"

extern "C" {
#include <libavutil/log.h>
}

namespace media {

void limitLibavLogToErrors() {
    av_log_set_level(AV_LOG_ERROR);
}

} // namespace media
