/*
 * Feeds one stream of samples into its AssetWriter. append checks readiness, then sends the sample
 * by kind to an encoding, passthrough or metadata step, and a failed step is reported to the
 * writer so the writer fails as a whole. Video pictures go through encoder_, and each encoded
 * picture it returns becomes one writer sample. Passthrough packets are rescaled from the sample's
 * time base to the track's timescale, and metadata groups make their track on first use.
 * finished_, read and set under mutex_, lets markAsFinished and the readiness check run on queues
 * other than the appending one.
 */
#include "media/AssetWriterInput.h"

#include "media/AssetWriter.h"
#include "media/MediaError.h"
#include "media/QuickTimeWriter.h"
#include "media/internal/LibavConversions.h"
#include "media/internal/SampleBufferContents.h"
#include "media/internal/VideoEncoder.h"

namespace media {

std::shared_ptr<AssetWriterInput> AssetWriterInput::make(std::weak_ptr<AssetWriter> writer,
                                                         Kind kind) {
    return std::make_shared<AssetWriterInput>(Key{}, std::move(writer), kind);
}

AssetWriterInput::AssetWriterInput(Key, std::weak_ptr<AssetWriter> writer, Kind kind)
    : writer_(std::move(writer)), kind_(kind) {}

AssetWriterInput::~AssetWriterInput() = default;

bool AssetWriterInput::isReadyForMoreMediaData() const {
    {
        // finished_ is checked in its own scope, so mutex_ is released before the writer is locked
        // and its status asked.
        std::lock_guard lock(mutex_);
        if (finished_)
            return false;
    }
    const auto writer = writer_.lock();
    return writer && writer->status() == AssetWriter::Status::writing;
}

void AssetWriterInput::requestMediaDataWhenReady(std::shared_ptr<dispatch::Queue> queue,
                                                 std::function<void()> block) {
    scheduleRequest(std::move(queue), std::move(block));
}

// Each run posts the next one only after the block returns, and only while the input is ready. The
// block therefore repeats on that queue until the input is finished or the writer stops writing.
// The first run happens even when the input is not ready, and the weak pointer lets the input be
// destroyed between runs, which ends the chain.
void AssetWriterInput::scheduleRequest(std::shared_ptr<dispatch::Queue> queue,
                                       std::function<void()> block) {
    // queue is moved into the lambda below, so the reference used to post on it is taken first.
    auto& target = *queue;
    target.async([weak = weak_from_this(), queue = std::move(queue), block = std::move(block)] {
        block();
        if (auto self = weak.lock(); self && self->isReadyForMoreMediaData())
            self->scheduleRequest(queue, block);
    });
}

bool AssetWriterInput::append(const SampleBuffer& sample) {
    const auto writer = writer_.lock();
    // A gone writer or an input that is not ready returns false without failing the writer.
    if (!writer || !isReadyForMoreMediaData())
        return false;
    switch (kind_) {
    case Kind::video:
        return reportToWriter(*writer, appendPicture(*writer, sample));
    case Kind::passthrough:
        return reportToWriter(*writer, appendPacket(*writer, sample));
    // Timed metadata comes through appendTimedMetadataGroup; a sample buffer is refused here and
    // the writer is left alone.
    case Kind::timedMetadata:
        return false;
    }
    return false;
}

bool AssetWriterInput::appendTimedMetadataGroup(const TimedMetadataGroup& group) {
    const auto writer = writer_.lock();
    if (kind_ != Kind::timedMetadata || !writer || !isReadyForMoreMediaData())
        return false;
    return reportToWriter(*writer, appendGroup(*writer, group));
}

bool AssetWriterInput::reportToWriter(AssetWriter& writer, const foundation::Status& appended) {
    if (!appended)
        writer.fail(appended.error());
    return appended.ok();
}

foundation::Status AssetWriterInput::appendPicture(AssetWriter& writer,
                                                   const SampleBuffer& sample) {
    if (!sample.picture)
        return mediaError("a video input takes pictures");
    // encode returns a list of encoded pictures, which may be empty; an empty list appends nothing
    // and succeeds.
    return appendEncoded(
        writer, encoder_->encode(sample.picture->frame(), detail::toLibav(sample.timeBase)));
}

foundation::Status AssetWriterInput::appendEncoded(
    AssetWriter& writer,
    const foundation::Expected<std::vector<detail::EncodedPicture>>& pictures) {
    if (!pictures)
        return pictures.error();
    // Stops at the first picture the writer refuses, and the pictures before it stay written.
    for (const auto& picture : *pictures)
        if (auto appended =
                writer.appendSample(track_, picture.data, picture.decodeTime,
                                    picture.presentationTime, picture.duration, picture.isKeyFrame);
            !appended)
            return appended;
    return {};
}

foundation::Status AssetWriterInput::appendPacket(AssetWriter& writer, const SampleBuffer& sample) {
    if (!sample.compressed)
        return mediaError("a passthrough input takes compressed samples");
    const AVPacket& packet = sample.compressed->packet();
    const AVRational sampleBase = detail::toLibav(sample.timeBase);
    const AVRational trackBase{1, timescale_};
    // A packet without pts is shown at its dts, and one without dts decodes at its presentation
    // time. Both are then rescaled to 1/timescale_: dts 3000 at 1/90000 into a 600 track gives 20.
    const int64_t presentation = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    const int64_t decode = packet.dts != AV_NOPTS_VALUE ? packet.dts : presentation;
    return writer.appendSample(
        track_, std::string_view(reinterpret_cast<const char*>(packet.data), packet.size),
        av_rescale_q(decode, sampleBase, trackBase),
        av_rescale_q(presentation, sampleBase, trackBase),
        av_rescale_q(packet.duration, sampleBase, trackBase),
        (packet.flags & AV_PKT_FLAG_KEY) != 0);
}

foundation::Status AssetWriterInput::appendGroup(AssetWriter& writer,
                                                 const TimedMetadataGroup& group) {
    const auto& range = group.timeRange;
    // The start and duration must share one positive timescale, and the duration must be positive:
    // start 0/600 with duration 300/600 passes, and duration 300/1000 is refused.
    if (range.start.timescale <= 0 || range.duration.timescale != range.start.timescale ||
        range.duration.value <= 0)
        return mediaError("a timed metadata group needs a time range");
    // The first group makes the track and fixes its timescale; later groups in another timescale
    // are rescaled to it.
    if (track_ < 0) {
        timescale_ = range.start.timescale;
        track_ = writer.addMetadataTrack(keys_, timescale_);
    }
    auto data = QuickTimeWriter::timedMetadataSample(keys_, group.items);
    if (!data)
        return data.error();
    const AVRational groupBase{1, range.start.timescale};
    const AVRational trackBase{1, timescale_};
    // Start 1000 at 1/1000 in a 600 track becomes 600. Decode and presentation times are the same,
    // and each group is marked a key frame.
    const int64_t start = av_rescale_q(range.start.value, groupBase, trackBase);
    return writer.appendSample(track_, *data, start, start,
                               av_rescale_q(range.duration.value, groupBase, trackBase), true);
}

void AssetWriterInput::markAsFinished() {
    {
        std::lock_guard lock(mutex_);
        if (finished_)
            return;
        finished_ = true;
    }
    // Only video inputs hold pictures back; the other kinds finish by setting the flag.
    if (kind_ != Kind::video)
        return;
    // The encoder's threads end with it; a finished input needs it no more.
    const std::unique_ptr<detail::VideoEncoder> encoder = std::move(encoder_);
    // The encoder was moved out before this check, so it is destroyed on these early returns as
    // well as after the flush.
    const auto writer = writer_.lock();
    if (!writer || writer->status() != AssetWriter::Status::writing)
        return;
    // flush returns the pictures the encoder still held; they are stored like any encoded ones,
    // and a failure fails the writer.
    reportToWriter(*writer, appendEncoded(*writer, encoder->flush()));
}

} // namespace media
