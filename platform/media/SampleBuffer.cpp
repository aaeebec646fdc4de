/*
 * Converts a sample's timestamp into seconds from the asset's start, in the sample's own time
 * base.
 */
#include "media/SampleBuffer.h"

#include "media/internal/LibavConversions.h"
#include "media/internal/SampleBufferContents.h"

namespace media {

double SampleBuffer::presentationSeconds() const {
    int64_t time = AV_NOPTS_VALUE;
    if (picture) {
        const AVFrame& frame = picture->frame();
        time =
            frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
    } else if (compressed) {
        const AVPacket& packet = compressed->packet();
        time = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    }
    // With no payload or no known time the result is 0; for example, pts 3000 at a time base of
    // 1/1000 gives 3.0.
    return time == AV_NOPTS_VALUE ? 0
                                  : static_cast<double>(time) * av_q2d(detail::toLibav(timeBase));
}

} // namespace media
