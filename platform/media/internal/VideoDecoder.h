#pragma once

#include "foundation/Error.h"
#include "libav/Handles.h"
#include "media/internal/MediaInput.h"

#include <memory>

namespace media::detail {

// Decodes the best video stream of an input, one frame at a time and only on demand, holding
// a single decoded frame. Used by one thread at a time.
class VideoDecoder {
public:
    [[nodiscard]] static foundation::Expected<std::unique_ptr<VideoDecoder>>
    make(std::unique_ptr<MediaInput> input);
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Decodes the next frame; false at the end of the stream (the last frame stays).
    [[nodiscard]] foundation::Expected<bool> decodeNextFrame();
    // Makes the held frame the one shown at `seconds` (from the stream's start), decoding
    // forward, or seeking back to a key frame first when the time lies before the held frame.
    [[nodiscard]] foundation::Status advanceTo(double seconds);

    [[nodiscard]] bool hasFrame() const { return hasFrame_; }
    [[nodiscard]] const AVFrame& frame() const { return *frame_; }
    // Presentation time of the held frame in seconds from the stream's start.
    [[nodiscard]] double frameTime() const { return frameTime_; }

private:
    VideoDecoder() = default;
    [[nodiscard]] foundation::Status openCodec();
    [[nodiscard]] foundation::Status seekBackTo(double seconds);
    [[nodiscard]] foundation::Status sendNextPacket();
    void takeFrameTime();

    std::unique_ptr<MediaInput> input_;
    AVStream* stream_ = nullptr;
    libav::CodecContextPtr codec_;
    libav::FramePtr frame_;
    // Receives each frame, so a failed or final receive never empties the held one.
    libav::FramePtr incoming_;
    libav::PacketPtr packet_;
    bool hasFrame_ = false;
    double frameTime_ = 0;
    double frameDuration_ = 0;
};

} // namespace media::detail
