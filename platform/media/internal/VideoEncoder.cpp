#include "media/internal/VideoEncoder.h"

#include "media/H264Format.h"
#include "media/MediaError.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace media::detail {
namespace {

// Visually lossless for the short clips we convert, at a speed close to real time.
constexpr const char* preset = "veryfast";
constexpr const char* constantRateFactor = "18";

// The picture's side is the encoder's, or one pixel more that the encoder drops.
bool fitsByCropping(int pictureLength, int encodedLength) {
    return pictureLength == encodedLength || pictureLength == encodedLength + 1;
}

} // namespace

foundation::Expected<std::unique_ptr<VideoEncoder>> VideoEncoder::make(const Settings& settings) {
    std::unique_ptr<VideoEncoder> encoder(new VideoEncoder);
    if (auto status = encoder->open(settings); !status)
        return status.error();
    return encoder;
}

foundation::Status VideoEncoder::open(const Settings& settings) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr)
        return mediaError("no H.264 encoder (libx264)");
    codec_.reset(avcodec_alloc_context3(codec));
    packet_.reset(av_packet_alloc());
    if (!codec_ || !packet_)
        return mediaError("out of memory for the H.264 encoder");
    codec_->width = settings.width;
    codec_->height = settings.height;
    codec_->pix_fmt = AV_PIX_FMT_YUV420P;
    codec_->time_base = settings.timeBase;
    codec_->framerate = settings.frameRate;
    // The parameter sets go into the movie's sample description, not into every key frame.
    codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(codec_->priv_data, "preset", preset, 0);
    av_opt_set(codec_->priv_data, "crf", constantRateFactor, 0);
    // x264 reports its statistics at the end of every stream; keep warnings and errors (1).
    av_opt_set(codec_->priv_data, "x264-params", "log=1", 0);
    if (const int opened = avcodec_open2(codec_.get(), codec, nullptr); opened < 0)
        return avError(opened, "cannot open the H.264 encoder");
    auto configuration = avcConfiguration(
        std::string_view(reinterpret_cast<const char*>(codec_->extradata), codec_->extradata_size));
    if (!configuration)
        return configuration.error();
    configuration_ = std::move(*configuration);
    return {};
}

foundation::Expected<std::vector<EncodedPicture>> VideoEncoder::encode(const AVFrame& frame,
                                                                       AVRational timeBase) {
    auto input = converted(frame);
    if (!input)
        return input.error();
    auto* picture = const_cast<AVFrame*>(*input);
    const int64_t sourceTime =
        frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
    int64_t time = av_rescale_q(sourceTime, timeBase, codec_->time_base);
    // Rounding into a coarser time base can make neighbours equal; the encoder needs order.
    if (lastPresentationTime_ != AV_NOPTS_VALUE && time <= lastPresentationTime_)
        time = lastPresentationTime_ + 1;
    lastPresentationTime_ = time;
    pendingDurations_[time] = durationOf(frame, timeBase);
    picture->pts = time;
    picture->pict_type = AV_PICTURE_TYPE_NONE;
    return send(picture);
}

foundation::Expected<std::vector<EncodedPicture>> VideoEncoder::flush() {
    return send(nullptr);
}

foundation::Expected<const AVFrame*> VideoEncoder::converted(const AVFrame& frame) {
    if (frame.format == codec_->pix_fmt && frame.width == codec_->width &&
        frame.height == codec_->height)
        return &frame;
    // A picture one column or row wider than the encoder's is an odd size cut to the even one
    // H.264 takes: reading only the encoder's width and height drops that edge instead of
    // squeezing the whole picture.
    const bool cropped =
        fitsByCropping(frame.width, codec_->width) && fitsByCropping(frame.height, codec_->height);
    const int sourceWidth = cropped ? codec_->width : frame.width;
    const int sourceHeight = cropped ? codec_->height : frame.height;
    if (!conversion_) {
        conversion_.reset(av_frame_alloc());
        if (!conversion_)
            return mediaError("out of memory for a picture");
        conversion_->format = codec_->pix_fmt;
        conversion_->width = codec_->width;
        conversion_->height = codec_->height;
        if (const int made = av_frame_get_buffer(conversion_.get(), 0); made < 0)
            return avError(made, "cannot hold a picture");
    }
    scaler_.reset(sws_getCachedContext(
        scaler_.release(), sourceWidth, sourceHeight, static_cast<AVPixelFormat>(frame.format),
        codec_->width, codec_->height, codec_->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_)
        return mediaError("cannot convert the picture");
    if (const int made = av_frame_make_writable(conversion_.get()); made < 0)
        return avError(made, "cannot hold a picture");
    sws_scale(scaler_.get(), frame.data, frame.linesize, 0, sourceHeight, conversion_->data,
              conversion_->linesize);
    return conversion_.get();
}

foundation::Expected<std::vector<EncodedPicture>> VideoEncoder::send(const AVFrame* frame) {
    if (const int sent = avcodec_send_frame(codec_.get(), frame); sent < 0)
        return avError(sent, "cannot encode a picture");
    std::vector<EncodedPicture> pictures;
    while (true) {
        const int received = avcodec_receive_packet(codec_.get(), packet_.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return pictures;
        if (received < 0)
            return avError(received, "cannot encode a picture");
        pictures.push_back({lengthPrefixedUnits(std::string_view(
                                reinterpret_cast<const char*>(packet_->data), packet_->size)),
                            packet_->dts, packet_->pts, takeDuration(packet_->pts),
                            (packet_->flags & AV_PKT_FLAG_KEY) != 0});
        av_packet_unref(packet_.get());
    }
}

// The source packet's duration, else one frame at the frame rate, so that a movie's last picture
// (which no later one ends) is shown for as long as it was in the source.
int64_t VideoEncoder::durationOf(const AVFrame& frame, AVRational timeBase) const {
    if (frame.pkt_duration > 0)
        return av_rescale_q(frame.pkt_duration, timeBase, codec_->time_base);
    if (codec_->framerate.num > 0 && codec_->framerate.den > 0)
        return av_rescale_q(1, av_inv_q(codec_->framerate), codec_->time_base);
    return 0;
}

int64_t VideoEncoder::takeDuration(int64_t presentationTime) {
    const auto entry = pendingDurations_.find(presentationTime);
    if (entry == pendingDurations_.end())
        return 0;
    const int64_t duration = entry->second;
    pendingDurations_.erase(entry);
    return duration;
}

} // namespace media::detail
