/*
 * Owns a QuickTimeWriter for a local file along with the inputs that feed it. Inputs reach the
 * file through appendSample, fail and addMetadataTrack, all serialized by one mutex. Status moves
 * from unknown to writing at startWriting, then to completed or failed in finishNow. finishNow
 * runs on a utility global queue: it marks each input finished, finishes the file and removes it
 * on failure.
 */
#include "media/AssetWriter.h"

#include "media/MediaError.h"
#include "media/QuickTimeWriter.h"
#include "media/internal/LibavConversions.h"
#include "media/internal/VideoEncoder.h"

#include <filesystem>

namespace media {

foundation::Expected<std::shared_ptr<AssetWriter>> AssetWriter::make(const foundation::Url& url) {
    if (!url.isFileUrl())
        return mediaError("an asset writer writes local files only: " + url.absoluteString());
    auto file = QuickTimeWriter::create(url.path());
    if (!file)
        return file.error();
    auto writer = std::make_shared<AssetWriter>(Key{}, url);
    writer->file_ = std::move(*file);
    return writer;
}

AssetWriter::AssetWriter(Key, foundation::Url url) : url_(std::move(url)) {}

AssetWriter::~AssetWriter() = default;

foundation::Expected<std::shared_ptr<AssetWriterInput>>
AssetWriter::addVideoInput(const VideoSettings& settings) {
    // The encoder is built before taking the lock; its configuration becomes part of the track's
    // description.
    auto encoder = detail::VideoEncoder::make({settings.width, settings.height,
                                               detail::toLibav(settings.timeBase),
                                               detail::toLibav(settings.frameRate)});
    if (!encoder)
        return encoder.error();
    auto input = AssetWriterInput::make(weak_from_this(), AssetWriterInput::Kind::video);
    std::lock_guard lock(mutex_);
    // When writing has already started, the encoder and input just made are dropped.
    if (status_ != Status::unknown)
        return mediaError("inputs are added before writing starts");
    input->track_ = file_->addVideoTrack(
        {settings.width, settings.height, settings.matrix, (*encoder)->configuration()},
        settings.timeBase.den);
    input->timescale_ = settings.timeBase.den;
    input->encoder_ = std::move(*encoder);
    inputs_.push_back(input);
    return input;
}

foundation::Expected<std::shared_ptr<AssetWriterInput>>
AssetWriter::addPassthroughInput(const FormatDescription& source) {
    if (source.codec != Codec::aac || source.extradata.empty())
        return mediaError("only AAC audio is copied into a movie");
    auto input = AssetWriterInput::make(weak_from_this(), AssetWriterInput::Kind::passthrough);
    // The audio time scale is the sample rate (for example 44100 for 44.1 kHz audio); when the
    // rate is unknown it falls back to the time base's denominator.
    const int timescale = source.sampleRate > 0 ? source.sampleRate : source.timeBase.den;
    std::lock_guard lock(mutex_);
    if (status_ != Status::unknown)
        return mediaError("inputs are added before writing starts");
    input->track_ =
        file_->addAudioTrack({source.channels, source.sampleRate, source.extradata}, timescale);
    input->timescale_ = timescale;
    inputs_.push_back(input);
    return input;
}

std::shared_ptr<AssetWriterInput>
AssetWriter::addTimedMetadataInput(std::vector<MetadataSpecification> keys) {
    // No file track is made here and no status is checked; the input holds only its keys.
    auto input = AssetWriterInput::make(weak_from_this(), AssetWriterInput::Kind::timedMetadata);
    input->keys_ = std::move(keys);
    std::lock_guard lock(mutex_);
    inputs_.push_back(input);
    return input;
}

int AssetWriter::addMetadataTrack(std::vector<MetadataSpecification> keys, int timescale) {
    std::lock_guard lock(mutex_);
    return file_->addMetadataTrack(std::move(keys), timescale);
}

void AssetWriter::setMetadata(std::vector<MetadataItem> items) {
    std::lock_guard lock(mutex_);
    file_->setMetadata(std::move(items));
}

bool AssetWriter::startWriting() {
    std::lock_guard lock(mutex_);
    if (status_ != Status::unknown)
        return false;
    status_ = Status::writing;
    return true;
}

foundation::Status AssetWriter::appendSample(int track, std::string_view data, int64_t decodeTime,
                                             int64_t presentationTime, int64_t duration,
                                             bool isSync) {
    std::lock_guard lock(mutex_);
    if (status_ != Status::writing)
        return mediaError("the writer is not writing");
    return file_->appendSample(track, {data, decodeTime, presentationTime, duration, isSync});
}

void AssetWriter::finishWriting(std::function<void()> completion) {
    dispatch::Queue::global(dispatch::QualityOfService::utility)
        .async([self = shared_from_this(), completion = std::move(completion)] {
            self->finishNow();
            if (completion)
                completion();
        });
}

void AssetWriter::finishNow() {
    std::vector<std::shared_ptr<AssetWriterInput>> inputs;
    {
        std::lock_guard lock(mutex_);
        // Copied so that markAsFinished runs without the writer's lock, since inputs call the
        // writer's methods (appendSample, fail), which take the same mutex.
        inputs = inputs_;
    }
    for (const auto& input : inputs)
        input->markAsFinished();
    std::lock_guard lock(mutex_);
    if (status_ != Status::writing) {
        // Finishing without ever starting counts as a failure; a writer that already failed keeps
        // its first error.
        if (status_ == Status::unknown) {
            status_ = Status::failed;
            error_ = mediaError("writing never started");
        }
    } else if (auto finished = file_->finish(); !finished) {
        status_ = Status::failed;
        error_ = finished.error();
    } else {
        status_ = Status::completed;
    }
    // The status is no longer writing here, so appendSample refuses samples before it could reach
    // the released file.
    file_.reset();
    if (status_ == Status::failed) {
        std::error_code ignored;
        // A failed movie leaves no partial file behind; errors from the removal are ignored.
        std::filesystem::remove(url_.path(), ignored);
    }
}

AssetWriter::Status AssetWriter::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::optional<foundation::Error> AssetWriter::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void AssetWriter::fail(foundation::Error error) {
    std::lock_guard lock(mutex_);
    // Only a writer that is writing can fail, so the first error is kept and a completed writer
    // stays completed.
    if (status_ != Status::writing)
        return;
    status_ = Status::failed;
    error_ = std::move(error);
}

} // namespace media
