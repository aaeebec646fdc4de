#pragma once

// What a SampleBuffer carries, as the media module reads and makes it.

#include "libav/Handles.h"
#include "media/SampleBuffer.h"

#include <cassert>
#include <utility>

namespace media {

// A decoded picture; the frame is never changed once it is wrapped.
class DecodedPicture {
public:
    explicit DecodedPicture(libav::FramePtr frame) : frame_(std::move(frame)) { assert(frame_); }

    [[nodiscard]] const AVFrame& frame() const { return *frame_; }

private:
    const libav::FramePtr frame_;
};

// A compressed sample as the container holds it; the packet is never changed once it is wrapped.
class CompressedSample {
public:
    explicit CompressedSample(libav::PacketPtr packet) : packet_(std::move(packet)) {
        assert(packet_);
    }

    [[nodiscard]] const AVPacket& packet() const { return *packet_; }

private:
    const libav::PacketPtr packet_;
};

} // namespace media
