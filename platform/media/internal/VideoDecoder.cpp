/*
 * Decodes the video stream that av_find_best_stream picks from a MediaInput and keeps one current
 * frame with its time in seconds. make opens the codec. decodeNextFrame alternates between
 * receiving frames and sending packets until a frame comes out or the stream ends. advanceTo moves
 * the held frame to a requested time, decoding forward and seeking back first when the held frame
 * is later than that time or no frame is held. Each frame's time comes from its timestamp, or is
 * extrapolated from the previous frame by frameDuration_.
 */
#include "media/internal/VideoDecoder.h"

#include "libav/PictureLimits.h"
#include "media/MediaError.h"

namespace media::detail {
namespace {
// Times closer than this are the same instant (frame times come from rational time bases).
constexpr double timeTolerance = 1e-6;
// Per-frame step in seconds when the stream states no usable frame rate.
constexpr double fallbackFrameDuration = 1.0 / 30;
} // namespace

foundation::Expected<std::unique_ptr<VideoDecoder>>
VideoDecoder::make(std::unique_ptr<MediaInput> input) {
    std::unique_ptr<VideoDecoder> decoder(new VideoDecoder);
    decoder->input_ = std::move(input);
    if (auto status = decoder->openCodec(); !status)
        return status.error();
    return decoder;
}

foundation::Status VideoDecoder::openCodec() {
    AVFormatContext* format = input_->format();
    const AVCodec* codec = nullptr;
    // The index is negative on failure; otherwise `codec` is set to a decoder for that stream.
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0) {
        if (index == AVERROR_STREAM_NOT_FOUND)
            return mediaError("the media has no video track");
        return avError(index, "cannot find a video decoder");
    }
    stream_ = format->streams[index];
    // Other streams are never read, so the demuxer may skip their packets.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != index)
            format->streams[i]->discard = AVDISCARD_ALL;

    codec_.reset(avcodec_alloc_context3(codec));
    frame_.reset(av_frame_alloc());
    incoming_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!codec_ || !frame_ || !incoming_ || !packet_)
        return mediaError("out of memory for a video decoder");
    if (const int copied = avcodec_parameters_to_context(codec_.get(), stream_->codecpar);
        copied < 0)
        return avError(copied, "cannot set up the video decoder");
    // Frame threads hold back the first frame until every thread has one; slices do not.
    codec_->thread_count = 1;
    codec_->pkt_timebase = stream_->time_base;
    libav::limitPictureSize(*codec_);
    if (const int opened = avcodec_open2(codec_.get(), codec, nullptr); opened < 0)
        return avError(opened, "cannot open the video decoder");

    AVRational rate = stream_->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = stream_->r_frame_rate;
    // One frame lasts the inverse of the rate. For example, 25/1 gives 0.04 s.
    frameDuration_ = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : fallbackFrameDuration;
    return {};
}

foundation::Expected<bool> VideoDecoder::decodeNextFrame() {
    for (;;) {
        // EAGAIN means the decoder needs another packet; EOF comes only after the flush packet has
        // been sent and every frame has been drained.
        const int received = avcodec_receive_frame(codec_.get(), incoming_.get());
        if (received == 0) {
            av_frame_unref(frame_.get());
            // The held frame is replaced only after a successful receive, so a failed or final
            // receive leaves it in place.
            av_frame_move_ref(frame_.get(), incoming_.get());
            takeFrameTime();
            hasFrame_ = true;
            return true;
        }
        if (received == AVERROR_EOF)
            return false;
        if (received != AVERROR(EAGAIN))
            return avError(received, "cannot decode a video frame");
        if (auto sent = sendNextPacket(); !sent)
            return sent.error();
    }
}

foundation::Status VideoDecoder::sendNextPacket() {
    for (;;) {
        const int read = av_read_frame(input_->format(), packet_.get());
        // At the end of the input a null packet starts draining, and later receives return the
        // frames still buffered, then EOF. AVERROR_EOF from this send means draining had already
        // begun.
        if (read == AVERROR_EOF) {
            const int flushed = avcodec_send_packet(codec_.get(), nullptr);
            if (flushed < 0 && flushed != AVERROR_EOF)
                return avError(flushed, "cannot finish decoding");
            return {};
        }
        if (read < 0)
            return input_->failure(read, "cannot read the media");
        // Packets of other streams can still arrive, so they are dropped and reading continues.
        if (packet_->stream_index != stream_->index) {
            av_packet_unref(packet_.get());
            continue;
        }
        const int sent = avcodec_send_packet(codec_.get(), packet_.get());
        av_packet_unref(packet_.get());
        if (sent < 0)
            return avError(sent, "cannot decode a video packet");
        return {};
    }
}

void VideoDecoder::takeFrameTime() {
    const int64_t timestamp = frame_->best_effort_timestamp;
    if (timestamp == AV_NOPTS_VALUE) {
        // Without a timestamp the frame follows the previous one by one frame duration; the first
        // frame after an open or seek is placed at 0.
        frameTime_ = hasFrame_ ? frameTime_ + frameDuration_ : 0;
        return;
    }
    const int64_t start = stream_->start_time == AV_NOPTS_VALUE ? 0 : stream_->start_time;
    // For example, timestamp 93000, start 3000 and time base 1/90000 give 1.0 s.
    frameTime_ = static_cast<double>(timestamp - start) * av_q2d(stream_->time_base);
}

foundation::Status VideoDecoder::advanceTo(double seconds) {
    // Seeking only happens when no frame is held or the target lies before the held frame; targets
    // later than the held frame are reached by decoding forward.
    if (!hasFrame_ || seconds + timeTolerance < frameTime_) {
        if (auto sought = seekBackTo(seconds); !sought)
            return sought;
    }
    // Decoding continues while the next frame would start by the target. For example, holding 1.0
    // s at 0.04 s per frame with a target of 1.1 s stops at 1.08 s. The loop stops early at the
    // end of the stream and keeps the last frame.
    while (seconds + timeTolerance >= frameTime_ + frameDuration_) {
        auto decoded = decodeNextFrame();
        if (!decoded)
            return decoded.error();
        if (!decoded.value())
            break;
    }
    return {};
}

foundation::Status VideoDecoder::seekBackTo(double seconds) {
    const int64_t start = stream_->start_time == AV_NOPTS_VALUE ? 0 : stream_->start_time;
    // The target is converted to stream ticks. For example, 2 s at 1/90000 with start 0 gives
    // 180000.
    const int64_t target = start + static_cast<int64_t>(seconds / av_q2d(stream_->time_base));
    const int sought =
        avformat_seek_file(input_->format(), stream_->index, INT64_MIN, target, target, 0);
    if (sought < 0)
        return input_->failure(sought, "cannot seek in the media");
    // Frames buffered from before the seek are discarded, and hasFrame_ is cleared so a first
    // frame without a timestamp is placed at 0.
    avcodec_flush_buffers(codec_.get());
    hasFrame_ = false;
    auto decoded = decodeNextFrame();
    if (!decoded)
        return decoded.error();
    if (!decoded.value())
        return mediaError("the media has no frame at the seek time");
    return {};
}

} // namespace media::detail
