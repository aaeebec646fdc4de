/*
 * Opens a local movie through MediaInput and reads one chosen stream. It either hands out copies
 * of the stream's compressed packets, or feeds them to a libavcodec decoder and hands out the
 * decoded pictures. Calls go in order: make, then addOutput (which picks the stream by track ID),
 * then startReading (which discards the other streams, allocates the packet and, for decoded
 * output, opens the decoder), then repeated copyNextSampleBuffer. A shared atomic stop flag, also
 * given to MediaInput, lets cancelReading cut reading short from another thread. Status and error
 * sit under a mutex, and once cancelled the status no longer changes.
 */
#include "media/AssetReader.h"

#include "libav/PictureLimits.h"
#include "media/AssetResourceLoader.h"
#include "media/MediaError.h"
#include "media/MetadataKeyTable.h"
#include "media/internal/LibavConversions.h"
#include "media/internal/MediaInput.h"
#include "media/internal/SampleBufferContents.h"

#include <cmath>
#include <cstring>

namespace media {
namespace {

// Time scale of the duration when no video stream has a time base of the form 1/N.
constexpr int32_t microseconds = 1000000;
// Returned through Expected to mean "no sample and no error": the end of the stream or a
// cancellation.
const std::optional<SampleBuffer> noSample;

// Track ID used to match an AssetTrack to a stream: the container's stream id when nonzero, else
// the stream's 1-based position. For example, the stream at index 2 with id 0 gets ID 3.
int trackIdOf(const AVStream& stream, unsigned index) {
    return stream.id != 0 ? stream.id : static_cast<int>(index) + 1;
}

// Expresses the duration in the first video stream's time base when its numerator is 1, else in
// microseconds. For example, 2.5 s with a 1/600 time base gives {1500, 600}; with no such stream
// it gives {2500000, 1000000}.
MediaTime durationOf(const AVFormatContext& format, double seconds) {
    int32_t timescale = microseconds;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        if (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && stream.time_base.num == 1) {
            timescale = stream.time_base.den;
            break;
        }
    }
    // Rounding to nearest rather than truncating keeps a value such as 1/3 s at scale 600 at 200
    // even when the product comes out a hair under.
    return {static_cast<int64_t>(std::llround(seconds * timescale)), timescale};
}

} // namespace

foundation::Expected<std::shared_ptr<AssetReader>> AssetReader::make(const foundation::Url& url) {
    // A reader works on local files only; remote media must be downloaded first.
    if (!url.isFileUrl())
        return mediaError("an asset reader reads local files only: " + url.absoluteString());
    // The reader exists before the input is opened, so that MediaInput can share the same stop
    // flag that cancelReading sets.
    auto reader = std::make_shared<AssetReader>(Key{});
    auto input = detail::MediaInput::open(url, AssetResourceLoader::make(), reader->stop_);
    if (!input)
        return input.error();
    reader->path_ = url.path();
    reader->input_ = std::move(*input);
    reader->tracks_ = reader->input_->tracks();
    reader->duration_ = durationOf(*reader->input_->format(), reader->input_->duration());
    return reader;
}

// libav objects of the chosen output; the decoder stays empty for a passthrough output.
struct AssetReader::OutputState {
    libav::CodecContextPtr decoder;
    libav::PacketPtr packet;
};

AssetReader::AssetReader(Key) : output_(std::make_unique<OutputState>()) {}

AssetReader::~AssetReader() = default;

std::vector<AssetTrack> AssetReader::tracks(MediaType mediaType) const {
    std::vector<AssetTrack> matching;
    for (const auto& track : tracks_)
        if (track.mediaType == mediaType)
            matching.push_back(track);
    return matching;
}

std::optional<FormatDescription> AssetReader::formatDescription(const AssetTrack& track) const {
    const AVFormatContext& format = *input_->format();
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        if (trackIdOf(stream, i) != track.trackID)
            continue;
        const AVCodecParameters& parameters = *stream.codecpar;
        FormatDescription description;
        description.mediaType = detail::mediaTypeOf(parameters.codec_type);
        description.codec = detail::codecOf(parameters.codec_id);
        description.codecTag = parameters.codec_tag;
        description.width = parameters.width;
        description.height = parameters.height;
        description.frameRate = detail::fromLibav(stream.avg_frame_rate);
        description.channels = parameters.ch_layout.nb_channels;
        description.sampleRate = parameters.sample_rate;
        description.timeBase = detail::fromLibav(stream.time_base);
        if (parameters.extradata != nullptr)
            description.extradata.assign(reinterpret_cast<const char*>(parameters.extradata),
                                         parameters.extradata_size);
        size_t size = 0;
        // The display matrix is copied only when the side data holds at least as many bytes as
        // description.matrix; otherwise the description keeps its default matrix.
        const auto* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
        if (matrix != nullptr && size >= sizeof description.matrix)
            std::memcpy(description.matrix.data(), matrix, sizeof description.matrix);
        return description;
    }
    return std::nullopt;
}

bool AssetReader::addOutput(const AssetTrack& track, OutputMode mode) {
    const AVFormatContext& format = *input_->format();
    // One output per reader: once a stream is chosen, further calls return false.
    if (streamIndex_ >= 0)
        return false;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        if (trackIdOf(stream, i) != track.trackID)
            continue;
        if (mode == OutputMode::decoded && stream.codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            return false;
        // A boxed timed metadata track needs its key table read from the file now, because
        // timedMetadataGroup decodes samples against it. A track whose table cannot be read is
        // refused.
        if (stream.codecpar->codec_tag == MKTAG('m', 'e', 'b', 'x')) {
            auto keys = detail::readMetadataKeyTable(path_, static_cast<int>(i));
            if (!keys)
                return false;
            metadataKeys_ = std::move(*keys);
        }
        streamIndex_ = static_cast<int>(i);
        mode_ = mode;
        return true;
    }
    return false;
}

bool AssetReader::startReading() {
    if (auto prepared = prepareOutput(); !prepared) {
        fail(prepared.error());
        return false;
    }
    setStatus(Status::reading);
    return true;
}

foundation::Status AssetReader::prepareOutput() {
    if (streamIndex_ < 0)
        return mediaError("the reader has no output");
    AVFormatContext& format = *input_->format();
    // Discarding every other stream spares the demuxer their packets; readPacket still filters by
    // stream index.
    for (unsigned i = 0; i < format.nb_streams; ++i)
        format.streams[i]->discard =
            static_cast<int>(i) == streamIndex_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    // One packet is reused for every read; readPacket unrefs it before each av_read_frame.
    output_->packet.reset(av_packet_alloc());
    if (!output_->packet)
        return mediaError("out of memory for a packet");
    return mode_ == OutputMode::decoded ? openDecoder() : foundation::Status{};
}

foundation::Status AssetReader::openDecoder() {
    const AVStream& stream = *input_->format()->streams[streamIndex_];
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (codec == nullptr)
        return mediaError("no decoder for the video");
    output_->decoder.reset(avcodec_alloc_context3(codec));
    if (!output_->decoder)
        return mediaError("out of memory for a decoder");
    if (const int copied = avcodec_parameters_to_context(output_->decoder.get(), stream.codecpar);
        copied < 0)
        return avError(copied, "cannot set up the decoder");
    // Lets the decoder read packet timestamps in the stream's own time base.
    output_->decoder->pkt_timebase = stream.time_base;
    // One thread: libavcodec's decoding threads hand pictures over through atomics that the
    // thread sanitizer cannot see, and the encoder, not the decoder, sets the pace.
    output_->decoder->thread_count = 1;
    libav::limitPictureSize(*output_->decoder);
    if (const int opened = avcodec_open2(output_->decoder.get(), codec, nullptr); opened < 0)
        return avError(opened, "cannot open the decoder");
    return {};
}

std::optional<SampleBuffer> AssetReader::copyNextSampleBuffer() {
    if (status() != Status::reading)
        return std::nullopt;
    auto sample = mode_ == OutputMode::decoded ? nextPicture() : nextPacket();
    if (!sample) {
        fail(sample.error());
        return std::nullopt;
    }
    // An empty sample while still reading means the end. setStatus leaves a cancelled reader
    // cancelled.
    if (!*sample && status() == Status::reading)
        setStatus(Status::completed);
    return std::move(*sample);
}

foundation::Expected<bool> AssetReader::readPacket() {
    while (true) {
        // Releases the previous packet's data; a decoder that was sent it keeps its own reference
        // under libavcodec's send/receive rules.
        av_packet_unref(output_->packet.get());
        const int read = av_read_frame(input_->format(), output_->packet.get());
        if (read == AVERROR_EOF)
            return false;
        if (read < 0) {
            // A read cut short by cancelReading is no failure.
            if (stop_->load())
                return false;
            return input_->failure(read, "cannot read the media");
        }
        if (output_->packet->stream_index == streamIndex_)
            return true;
    }
}

foundation::Expected<std::optional<SampleBuffer>> AssetReader::nextPacket() {
    auto read = readPacket();
    if (!read)
        return read.error();
    if (!*read)
        return noSample;
    // The clone gives the SampleBuffer its own reference, because the reader's packet is
    // overwritten by the next read.
    libav::PacketPtr copy(av_packet_clone(output_->packet.get()));
    if (!copy)
        return mediaError("out of memory for a packet");
    return std::optional<SampleBuffer>(
        SampleBuffer{nullptr, std::make_shared<const CompressedSample>(std::move(copy)),
                     detail::fromLibav(input_->format()->streams[streamIndex_]->time_base)});
}

// Follows libavcodec's receive-first loop. It asks the decoder for a picture, and only on EAGAIN
// reads another packet and sends it. At the end of the file it sends a null packet to drain the
// decoder, after which AVERROR_EOF ends the stream. A frame is allocated per call because the
// returned DecodedPicture takes it.
foundation::Expected<std::optional<SampleBuffer>> AssetReader::nextPicture() {
    libav::FramePtr frame(av_frame_alloc());
    if (!frame)
        return mediaError("out of memory for a picture");
    while (!stop_->load()) {
        const int received = avcodec_receive_frame(output_->decoder.get(), frame.get());
        if (received == 0)
            return std::optional<SampleBuffer>(SampleBuffer{
                std::make_shared<const DecodedPicture>(std::move(frame)), nullptr,
                detail::fromLibav(input_->format()->streams[streamIndex_]->time_base)});
        if (received == AVERROR_EOF)
            return noSample;
        if (received != AVERROR(EAGAIN))
            return avError(received, "cannot decode the video");
        // After the drain packet has been sent, another EAGAIN ends the stream instead of reading
        // past the end.
        if (drained_)
            return noSample;
        const auto more = readPacket();
        if (!more)
            return more.error();
        // A cancel that arrived during the read ends the stream before anything more is sent.
        if (status() != Status::reading)
            return noSample;
        drained_ = !*more;
        const int sent =
            avcodec_send_packet(output_->decoder.get(), *more ? output_->packet.get() : nullptr);
        // A damaged packet (AVERROR_INVALIDDATA) is skipped, and decoding goes on with the next
        // one.
        if (sent < 0 && sent != AVERROR_INVALIDDATA)
            return avError(sent, "cannot decode the video");
    }
    return noSample;
}

std::optional<TimedMetadataGroup>
AssetReader::timedMetadataGroup(const SampleBuffer& sample) const {
    // Answers only for passthrough samples of a track with a key table, in a time base of the form
    // 1/N, so that the time scale is the denominator.
    if (metadataKeys_.empty() || !sample.compressed || sample.timeBase.num != 1)
        return std::nullopt;
    const AVPacket& packet = sample.compressed->packet();
    const int32_t timescale = sample.timeBase.den;
    // Presentation time when the packet has one, else its decode time.
    const int64_t start = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    int64_t duration = packet.duration;
    // libavformat leaves out the last sample's duration; the track's end gives it.
    const AVStream& stream = *input_->format()->streams[streamIndex_];
    if (duration <= 0 && stream.start_time != AV_NOPTS_VALUE && stream.duration > 0)
        duration = stream.start_time + stream.duration - start;
    return TimedMetadataGroup{
        detail::metadataItems(
            std::string_view(reinterpret_cast<const char*>(packet.data), packet.size),
            metadataKeys_),
        {{start, timescale}, {duration, timescale}}};
}

void AssetReader::cancelReading() {
    // The flag needs no lock; the reading thread checks it between reads and in MediaInput.
    stop_->store(true);
    std::lock_guard lock(mutex_);
    // Cancelling before startReading also counts, so that reader never enters reading: setStatus
    // keeps the cancelled status.
    if (status_ == Status::reading || status_ == Status::unknown)
        status_ = Status::cancelled;
}

AssetReader::Status AssetReader::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::optional<foundation::Error> AssetReader::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void AssetReader::fail(foundation::Error error) {
    std::lock_guard lock(mutex_);
    // A failure after a cancellation is dropped, so a cancelled reader reports no error.
    if (status_ == Status::cancelled)
        return;
    status_ = Status::failed;
    error_ = std::move(error);
}

void AssetReader::setStatus(Status status) {
    std::lock_guard lock(mutex_);
    if (status_ != Status::cancelled)
        status_ = status;
}

} // namespace media
