#pragma once

// Internal to media: H.264 encoding with libx264 for the asset writer.

#include "foundation/Error.h"
#include "libav/Handles.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace media::detail {

struct EncodedPicture {
    // Length-prefixed units, as a QuickTime movie holds them.
    std::string data;
    // In the encoder's time base; the duration is the source picture's, 0 when unknown.
    int64_t decodeTime = 0;
    int64_t presentationTime = 0;
    int64_t duration = 0;
    bool isKeyFrame = false;
};

// Encodes pictures of one size; pictures of another pixel format or size are converted first:
// a picture at most one column and one row larger loses its last column or row, pictures of
// any other size are scaled.
// Used by one thread at a time.
class VideoEncoder {
public:
    struct Settings {
        int width = 0;
        int height = 0;
        AVRational timeBase{1, 600};
        AVRational frameRate{30, 1};
    };

    [[nodiscard]] static foundation::Expected<std::unique_ptr<VideoEncoder>>
    make(const Settings& settings);
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // The "avcC" payload for the stream.
    [[nodiscard]] const std::string& configuration() const { return configuration_; }

    // The frame's time and duration are in `timeBase` units. Returns the pictures the encoder
    // finished.
    [[nodiscard]] foundation::Expected<std::vector<EncodedPicture>> encode(const AVFrame& frame,
                                                                           AVRational timeBase);
    // Ends the stream and returns the pictures still held.
    [[nodiscard]] foundation::Expected<std::vector<EncodedPicture>> flush();

private:
    VideoEncoder() = default;
    [[nodiscard]] foundation::Status open(const Settings& settings);
    [[nodiscard]] foundation::Expected<const AVFrame*> converted(const AVFrame& frame);
    [[nodiscard]] foundation::Expected<std::vector<EncodedPicture>> send(const AVFrame* frame);
    [[nodiscard]] int64_t durationOf(const AVFrame& frame, AVRational timeBase) const;
    [[nodiscard]] int64_t takeDuration(int64_t presentationTime);

    libav::CodecContextPtr codec_;
    libav::PacketPtr packet_;
    libav::FramePtr conversion_;
    libav::ScalerPtr scaler_;
    std::string configuration_;
    int64_t lastPresentationTime_ = AV_NOPTS_VALUE;
    // The durations of the pictures the encoder still holds, by presentation time: libx264
    // leaves its packets' durations out.
    std::map<int64_t, int64_t> pendingDurations_;
};

} // namespace media::detail
