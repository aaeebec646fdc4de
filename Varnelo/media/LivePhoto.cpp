/*
 * Turns a local video, plus an optional still, into a paired JPEG and QuickTime movie that share
 * one asset identifier, builds a live photo from the pair, and can save the pair to the photo
 * library. generate queues a conversion on a concurrent queue and wraps it in turns_.begin;
 * convert makes or takes the key photo, writes the paired image, then writePairedVideo copies the
 * source's video and sound into a new movie on two serial queues. A MovieCopy shared by both copy
 * loops and the writer's finish callback decides when the movie is done. finish posts the result
 * to the main queue and calls turns_.end.
 */
#include "Varnelo/media/LivePhoto.h"

#include "foundation/Console.h"
#include "foundation/FileIO.h"
#include "foundation/Sandbox.h"
#include "foundation/Uuid.h"
#include "imageio/ExifWriter.h"
#include "imageio/JpegEncoder.h"
#include "media/AssetReader.h"
#include "media/AssetWriter.h"
#include "media/ImageGenerator.h"
#include "media/MetadataItem.h"
#include "photos/AssetCreationRequest.h"
#include "photos/LivePhoto.h"
#include "photos/PhotoLibrary.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <variant>
#include <vector>

namespace varnelo {
namespace {

// Names both the conversion queue and the cache folder under the system caches directory.
constexpr const char* domainPrefix = "com.varnelo";
// Written as movie metadata holding the asset identifier; writePairedImage puts the same
// identifier into the JPEG, so the two files name one another.
constexpr const char* contentIdentifierKey = "com.apple.quicktime.content.identifier";
// Read from a source movie by stillImageTime and written with the value 0 into each new movie by
// startWithMetadata.
constexpr const char* stillImageTimeKey = "com.apple.quicktime.still-image-time";
// The movie's still-image item marks the frame halfway through, whatever the key photo.
constexpr float movieStillImageFraction = 0.5f;
// One hundredth of a second (value 1 at time scale 100), allowed on either side of the key photo's
// requested time.
const media::MediaTime keyPhotoTolerance{1, 100};

// The key space and the key joined by a slash, typed as 8-bit integer, so the timed metadata input
// accepts the still-image-time item appended in startWithMetadata.
media::MetadataSpecification stillImageTimeSpecification() {
    return {std::string(media::metadataKeySpaceQuickTimeMetadata) + "/" + stillImageTimeKey,
            media::metadataDataTypeInt8};
}

// Collapses a failed open to null and drops its error; callers only test for null.
std::shared_ptr<media::AssetReader> openReader(const foundation::Url& url) {
    auto reader = media::AssetReader::make(url);
    return reader ? *reader : nullptr;
}

// The start of the first still-image-time item of the first timed metadata track.
std::optional<media::MediaTime> stillImageTime(const foundation::Url& videoUrl) {
    auto reader = openReader(videoUrl);
    if (!reader)
        return std::nullopt;
    // Timed metadata lives in tracks of type other; only one whose codec tag is "mebx" is
    // searched.
    const auto tracks = reader->tracks(media::MediaType::other);
    const auto metadataTrack = std::find_if(tracks.begin(), tracks.end(), [&](const auto& track) {
        const auto format = reader->formatDescription(track);
        return format && format->codecTag == media::fourCharacterCode("mebx");
    });
    // Any failure to find the track, attach a passthrough output or start reading ends with no
    // marker, and makeKeyPhoto then falls back to the midpoint.
    if (metadataTrack == tracks.end() ||
        !reader->addOutput(*metadataTrack, media::AssetReader::OutputMode::passthrough) ||
        !reader->startReading())
        return std::nullopt;
    // Samples that carry no readable metadata group are skipped rather than ending the search.
    while (auto sample = reader->copyNextSampleBuffer()) {
        const auto group = reader->timedMetadataGroup(*sample);
        if (!group)
            continue;
        for (const auto& item : group->items) {
            if (item.key == stillImageTimeKey &&
                item.keySpace == media::metadataKeySpaceQuickTimeMetadata) {
                // Reading is cancelled on both exits so the reader stops before it is dropped.
                reader->cancelReading();
                return group->timeRange.start;
            }
        }
    }
    reader->cancelReading();
    return std::nullopt;
}

// The duration in seconds times the nominal frame rate, truncated; 0 when unknown.
int64_t estimatedFrameCount(const media::AssetReader& source, const media::AssetTrack& videoTrack) {
    // For example 3.5 seconds at 30 frames per second gives 105; a nominal rate of 0 gives 0,
    // which makes startWithMetadata count the frames instead.
    return static_cast<int64_t>(source.duration().seconds() * videoTrack.nominalFrameRate);
}

// Reads every sample of the first video track without decoding, so it costs a full pass over the
// file; any failure to open or start gives 0.
int64_t countedFrames(const foundation::Url& videoUrl) {
    auto reader = openReader(videoUrl);
    if (!reader)
        return 0;
    const auto tracks = reader->tracks(media::MediaType::video);
    if (tracks.empty() ||
        !reader->addOutput(tracks[0], media::AssetReader::OutputMode::passthrough) ||
        !reader->startReading())
        return 0;
    int64_t frames = 0;
    while (reader->copyNextSampleBuffer())
        ++frames;
    return frames;
}

// One frame's time at the fraction of the duration, in the duration's time scale; none when
// the duration or the frame count leaves no frame to mark.
std::optional<media::MediaTimeRange> stillImageTimeRange(media::MediaTime duration, float fraction,
                                                         int64_t frameCount) {
    // Worked through: a duration of 600 at time scale 600 (one second), fraction 0.5 and 30 frames
    // give start 300 and length 20, the range 300 to 320 at scale 600.
    if (duration.value <= 0 || duration.timescale <= 0 || frameCount <= 0)
        return std::nullopt;
    const auto value = static_cast<float>(duration.value);
    const auto start = static_cast<int64_t>(value * fraction);
    const auto length = static_cast<int64_t>(value / static_cast<float>(frameCount));
    // More frames than duration units truncates the length to 0, which also yields no range.
    if (length <= 0)
        return std::nullopt;
    return media::MediaTimeRange{{start, duration.timescale}, {length, duration.timescale}};
}

void printError(const foundation::Error& error) {
    foundation::print(error.description);
}

// H.264 in 4:2:0 takes even widths and heights only; an odd one loses its last pixel.
int encodableLength(int pixels) {
    // 1081 becomes 1080; an even length stays as it is.
    return pixels - pixels % 2;
}

void removeFiles(const std::vector<foundation::Url>& files) {
    for (const auto& file : files) {
        // A file already gone, or one that cannot be removed, is passed over without a word.
        std::error_code ignored;
        std::filesystem::remove(file.path(), ignored);
    }
}

// The source's pictures at a size H.264 takes, at the stream's frame rate, else the track's.
media::AssetWriter::VideoSettings videoSettings(const media::FormatDescription& format,
                                                const media::AssetTrack& videoTrack) {
    // A stream without a rate uses the track's nominal rate truncated to whole frames, so 29.97
    // becomes 29 per second.
    const media::Rational frameRate =
        format.frameRate.num > 0
            ? format.frameRate
            : media::Rational{static_cast<int>(videoTrack.nominalFrameRate), 1};
    // The matrix and time base are carried over unchanged so the copy keeps the source's
    // orientation and timing.
    return {encodableLength(format.width), encodableLength(format.height), format.matrix,
            format.timeBase, frameRate};
}

bool isDegraded(const photos::LivePhotoInfo& info) {
    const auto entry = info.find(photos::livePhotoInfoIsDegradedKey);
    if (entry == info.end())
        return false;
    // A missing key or a value that is not a bool counts as not degraded.
    const bool* degraded = std::get_if<bool>(&entry->second);
    return degraded && *degraded;
}

} // namespace

// The source as the movie's set-up reads it, opened once.
struct LivePhoto::MovieSource {
    // Kept only for its tracks, duration and formats; the copy loops read through readers of their
    // own.
    std::shared_ptr<media::AssetReader> reader;
    media::AssetTrack videoTrack;
    media::FormatDescription format;
    // 0 when the nominal frame rate is unknown; startWithMetadata then counts frames.
    int64_t estimatedFrameCount = 0;
};

// One movie being written; it is held through a shared pointer by the video loop, the audio loop
// and the writer's finish callback, so it lives until the last of them is done.
struct LivePhoto::MovieCopy {
    explicit MovieCopy(foundation::Url destination) : destination(std::move(destination)) {}

    std::shared_ptr<media::AssetWriter> writer;
    std::shared_ptr<media::AssetReader> videoReader;
    std::shared_ptr<media::AssetReader> audioReader;
    std::shared_ptr<media::AssetWriterInput> videoInput;
    std::shared_ptr<media::AssetWriterInput> audioInput;
    foundation::Url destination;
    ProgressHandler progress;
    // Reached from abandon, from openMovieSource failing in writePairedVideo, or from the
    // finishWriting callback in markFinished.
    std::function<void(std::optional<foundation::Url>)> completion;
    // The divisor for progress; it may be an estimate, so progress is framesWritten over this
    // count, not a measured share.
    double frameCount = 0;
    // Touched on the video queue only.
    int64_t framesWritten = 0;

    std::mutex mutex;
    // Guarded by mutex: each side sets its own flag; whichever sets the second asks the
    // writer to finish, exactly once.
    bool videoFinished = false;
    bool audioFinished = false;
    bool finishing = false;
    // A movie whose pictures could not be read is no movie, even if the writer completes it.
    bool videoUnreadable = false;
};

LivePhoto& LivePhoto::shared() {
    // Never destroyed: conversions may still run on other threads while the process exits.
    static LivePhoto* const instance = new LivePhoto;
    return *instance;
}

dispatch::Queue& LivePhoto::queue() {
    // Built once on first use; the conversions it runs may overlap unless turns_ keeps them apart.
    static const auto queue =
        dispatch::Queue::makeConcurrent(std::string(domainPrefix) + ".LivePhotoQueue");
    return *queue;
}

void LivePhoto::generate(std::optional<foundation::Url> imageUrl, foundation::Url videoUrl,
                         ProgressHandler progress, Completion completion) {
    // Returns at once; the conversion is moved into the queued task and then into the closure
    // handed to turns_.begin.
    queue().async([conversion = Conversion{std::move(imageUrl), std::move(videoUrl),
                                           std::move(progress), std::move(completion)}]() mutable {
        auto& writer = shared();
        writer.turns_.begin([&writer, conversion = std::move(conversion)]() mutable {
            writer.convert(std::move(conversion));
        });
    });
}

// Posts the result to the main queue and calls turns_.end on the calling thread right away, before
// the completion has run.
void LivePhoto::finish(const Completion& completion,
                       std::shared_ptr<const photos::LivePhoto> livePhoto,
                       std::optional<LivePhotoResources> resources) {
    dispatch::Queue::main().async(
        [completion, livePhoto = std::move(livePhoto), resources = std::move(resources)] {
            if (completion)
                completion(livePhoto, resources);
        });
    turns_.end();
}

void LivePhoto::convert(Conversion conversion) {
    // With no caches directory every conversion ends at once with neither a live photo nor
    // resources.
    const auto folder = cacheDirectory();
    // Only local files are converted; an address of the network is never fetched here.
    if (!folder || !conversion.videoUrl.isFileUrl())
        return finish(conversion.completion, nullptr, std::nullopt);
    const std::string assetIdentifier = foundation::Uuid().uuidString();
    // A given still is used as it is; otherwise one is cut from the video.
    const auto keyPhoto =
        conversion.imageUrl ? conversion.imageUrl : makeKeyPhoto(conversion.videoUrl);
    if (!keyPhoto)
        return finish(conversion.completion, nullptr, std::nullopt);
    // What this conversion wrote goes again when no pair comes of it; a given still is the
    // caller's and stays.
    std::vector<foundation::Url> begun;
    // Only a key photo made here is listed for removal, so the caller's own still is never
    // deleted.
    if (!conversion.imageUrl)
        begun.push_back(*keyPhoto);
    // The paired image and movie are both named after the new identifier in the cache folder, so a
    // pair is easy to recognise.
    const auto pairedImage =
        folder->appendingPathComponent(assetIdentifier).appendingPathExtension("jpg");
    if (!writePairedImage(assetIdentifier, *keyPhoto, pairedImage)) {
        removeFiles(begun);
        return finish(conversion.completion, nullptr, std::nullopt);
    }
    begun.push_back(pairedImage);
    const auto pairedVideo =
        folder->appendingPathComponent(assetIdentifier).appendingPathExtension("mov");
    writePairedVideo(assetIdentifier, conversion.videoUrl, pairedVideo, conversion.progress,
                     [this, completion = conversion.completion, pairedImage, pairedVideo,
                      begun](std::optional<foundation::Url> movie) {
                         // A failed movie removes the key photo made here and the paired JPEG; the
                         // movie file itself is removed by markFinished or abandon.
                         if (!movie) {
                             removeFiles(begun);
                             return finish(completion, nullptr, std::nullopt);
                         }
                         requestLivePhoto(completion, {pairedImage, pairedVideo});
                     });
}

void LivePhoto::requestLivePhoto(const Completion& completion,
                                 const LivePhotoResources& resources) {
    // Asks for a live photo built from the pair's two URLs with no placeholder image, a zero
    // target size and aspect-fit content mode.
    photos::LivePhoto::request(
        {resources.pairedVideo, resources.pairedImage}, nullptr, {0, 0},
        photos::ImageContentMode::aspectFit,
        [this, completion, resources](std::shared_ptr<const photos::LivePhoto> livePhoto,
                                      const photos::LivePhotoInfo& info) {
            // Only the final answer ends the conversion; a failed one still hands over the
            // pair, which can be saved all the same.
            if (!isDegraded(info))
                finish(completion, std::move(livePhoto), resources);
        });
}

std::optional<foundation::Url> LivePhoto::cacheDirectory() {
    // The path is worked out once; an empty caches path leaves it unset for good, so later calls
    // give none.
    std::call_once(cacheDirectoryOnce_, [this] {
        const auto caches = foundation::Sandbox::cachesDirectory();
        if (caches.empty())
            return;
        cacheDirectory_ =
            foundation::Url::fileUrl(caches / (std::string(domainPrefix) + ".LivePhoto"));
    });
    if (cacheDirectory_) {
        // Caches are the system's to clear: the folder is made again whenever it has gone.
        std::error_code ignored;
        // Called every time the folder is asked for, so a folder cleared by the system is made
        // again; failures are ignored and show up later as failed writes.
        std::filesystem::create_directories(cacheDirectory_->path(), ignored);
    }
    return cacheDirectory_;
}

std::optional<foundation::Url> LivePhoto::makeKeyPhoto(const foundation::Url& videoUrl) {
    auto reader = media::AssetReader::make(videoUrl);
    if (!reader) {
        foundation::print("Image generation failed with error " + reader.error().description);
        return std::nullopt;
    }
    const media::MediaTime duration = (*reader)->duration();
    // Without a duration there is no moment to take the still from.
    if (duration.value <= 0)
        return std::nullopt;
    double fraction = 0.5;
    // A marker at 1.5 seconds of a 3-second video gives 0.5; a marker past the end is clamped to
    // 1.
    if (const auto marker = stillImageTime(videoUrl))
        fraction = std::clamp(marker->seconds() / duration.seconds(), 0.0, 1.0);

    auto generator = media::ImageGenerator::make(videoUrl);
    // The still shows the picture the movie keeps, so the two match.
    if (const auto tracks = (*reader)->tracks(media::MediaType::video); !tracks.empty()) {
        if (const auto format = (*reader)->formatDescription(tracks[0])) {
            // The still is cropped to the same even width and height that videoSettings gives the
            // movie.
            generator->cropWidth = encodableLength(format->width);
            generator->cropHeight = encodableLength(format->height);
        }
    }
    generator->appliesPreferredTrackTransform = true;
    generator->requestedTimeToleranceBefore = keyPhotoTolerance;
    generator->requestedTimeToleranceAfter = keyPhotoTolerance;
    // The fraction is applied in the duration's own time scale: 1800 at scale 600 with fraction
    // 0.5 asks for 900 at scale 600.
    const media::MediaTime time{
        static_cast<int64_t>(static_cast<double>(duration.value) * fraction), duration.timescale};
    auto image = generator->copyImage(time);
    if (!image) {
        foundation::print("Image generation failed with error " + image.error().description);
        return std::nullopt;
    }
    // Encoded at the highest JPEG quality and stored under a fresh random name.
    auto jpeg = imageio::encodeJpeg(**image, 1.0);
    const auto folder = cacheDirectory();
    if (!jpeg || !folder)
        return std::nullopt;
    const auto keyPhoto = folder->appendingPathComponent(foundation::Uuid().uuidString())
                              .appendingPathExtension("jpg");
    // A failed write shows when the paired JPEG is made from the file.
    (void)foundation::writeAtomically(keyPhoto.path(), *jpeg);
    return keyPhoto;
}

std::optional<foundation::Url> LivePhoto::writePairedImage(const std::string& assetIdentifier,
                                                           const foundation::Url& imageUrl,
                                                           const foundation::Url& destination) {
    // Both sides must be local files; a remote address gives no image.
    if (!imageUrl.isFileUrl() || !destination.isFileUrl())
        return std::nullopt;
    if (!imageio::writeJpegWithAssetIdentifier(imageUrl.path(), destination.path(),
                                               assetIdentifier))
        return std::nullopt;
    return destination;
}

void LivePhoto::writePairedVideo(const std::string& assetIdentifier,
                                 const foundation::Url& videoUrl,
                                 const foundation::Url& destination, ProgressHandler progress,
                                 std::function<void(std::optional<foundation::Url>)> completion) {
    // Steps run in a fixed order: writer, video input, optional audio input, metadata and start,
    // then both copy loops.
    const auto source = openMovieSource(videoUrl);
    if (!source)
        return completion(std::nullopt);
    auto copy = std::make_shared<MovieCopy>(destination);
    copy->progress = std::move(progress);
    copy->completion = std::move(completion);
    // A movie needs its video; a missing writer or video input abandons the copy before anything
    // was started.
    if (!createWriter(*copy) || !addVideo(*copy, *source, videoUrl))
        return abandon(*copy);
    // A failure here leaves the movie without sound and does not stop the copy.
    addAudio(*copy, *source, videoUrl);
    if (!startWithMetadata(*copy, assetIdentifier, *source, videoUrl))
        return abandon(*copy);
    startCopyingVideo(copy);
    startCopyingAudio(copy);
}

// None without a video track.
std::optional<LivePhoto::MovieSource> LivePhoto::openMovieSource(const foundation::Url& videoUrl) {
    // An unreadable source and one with no video track both give none; only the first video track
    // is used.
    auto reader = openReader(videoUrl);
    const auto videoTracks =
        reader ? reader->tracks(media::MediaType::video) : std::vector<media::AssetTrack>{};
    if (videoTracks.empty())
        return std::nullopt;
    const auto& videoTrack = videoTracks[0];
    return MovieSource{reader, videoTrack, *reader->formatDescription(videoTrack),
                       estimatedFrameCount(*reader, videoTrack)};
}

bool LivePhoto::createWriter(MovieCopy& copy) {
    auto writer = media::AssetWriter::make(copy.destination);
    if (!writer) {
        printError(writer.error());
        return false;
    }
    // The LivePhoto member keeps the writer of the latest conversion alongside the copy's own.
    assetWriter = copy.writer = *writer;
    return true;
}

bool LivePhoto::addVideo(MovieCopy& copy, const MovieSource& source,
                         const foundation::Url& videoUrl) {
    // A separate reader for the video, so its decoded output can run on its own queue apart from
    // the audio's.
    auto reader = media::AssetReader::make(videoUrl);
    if (!reader) {
        printError(reader.error());
        return false;
    }
    videoReader = copy.videoReader = *reader;
    // Outputs are attached before startWriting and before the reader starts, as the copy loops
    // begin later.
    copy.videoReader->addOutput(source.videoTrack, media::AssetReader::OutputMode::decoded);
    auto input = copy.writer->addVideoInput(videoSettings(source.format, source.videoTrack));
    if (!input) {
        printError(input.error());
        return false;
    }
    copy.videoInput = *input;
    return true;
}

// A movie whose sound cannot be read or written is made without it.
void LivePhoto::addAudio(MovieCopy& copy, const MovieSource& source,
                         const foundation::Url& videoUrl) {
    const auto audioTracks = source.reader->tracks(media::MediaType::audio);
    if (audioTracks.empty())
        return;
    auto reader = media::AssetReader::make(videoUrl);
    if (!reader)
        return printError(reader.error());
    // The sound is passed through in its source format rather than re-encoded.
    auto input = copy.writer->addPassthroughInput(*(*reader)->formatDescription(audioTracks[0]));
    if (!input)
        return printError(input.error());
    (*reader)->addOutput(audioTracks[0], media::AssetReader::OutputMode::passthrough);
    // Both members are set only once reader and input exist; a null audioReader tells
    // startCopyingAudio there is no sound.
    audioReader = copy.audioReader = *reader;
    copy.audioInput = *input;
}

// Names the content identifier, starts writing and marks the still-image time.
bool LivePhoto::startWithMetadata(MovieCopy& copy, const std::string& assetIdentifier,
                                  const MovieSource& source, const foundation::Url& videoUrl) {
    // The content identifier is set before writing starts, as the whole movie's metadata.
    copy.writer->setMetadata({{media::metadataKeySpaceQuickTimeMetadata, contentIdentifierKey,
                               assetIdentifier, media::metadataDataTypeUTF8}});
    // The timed metadata input is added before startWriting so it can take the still-image item.
    auto metadataInput = copy.writer->addTimedMetadataInput({stillImageTimeSpecification()});

    // The estimate is preferred; only a 0 estimate pays for a full counting pass.
    const int64_t frameCount =
        source.estimatedFrameCount == 0 ? countedFrames(videoUrl) : source.estimatedFrameCount;
    copy.frameCount = static_cast<double>(frameCount);
    const auto range =
        stillImageTimeRange(source.reader->duration(), movieStillImageFraction, frameCount);
    // A movie without a duration or frames cannot mark its still: it ends without a movie
    // rather than waiting for a finish that never comes.
    return range && copy.writer->startWriting() &&
           metadataInput->appendTimedMetadataGroup(
               {{{media::metadataKeySpaceQuickTimeMetadata, stillImageTimeKey, int64_t{0},
                  media::metadataDataTypeInt8}},
                *range});
}

// Ends a movie whose set-up failed: a writer that never started removes the file it created.
void LivePhoto::abandon(MovieCopy& copy) {
    // Without a writer there is nothing to finish, so the completion runs at once.
    if (!copy.writer)
        return copy.completion(std::nullopt);
    if (auto error = copy.writer->error())
        printError(*error);
    copy.writer->finishWriting(
        [completion = std::move(copy.completion)] { completion(std::nullopt); });
}

void LivePhoto::startCopyingVideo(const std::shared_ptr<MovieCopy>& copy) {
    // Each input gets its own serial queue; copyVideo may be called many times until this side is
    // finished.
    if (copy->videoReader->startReading()) {
        copy->videoInput->requestMediaDataWhenReady(
            dispatch::Queue::makeSerial("videoWriterInputQueue"), [copy] { copyVideo(copy); });
        return;
    }
    if (auto error = copy->videoReader->error())
        printError(*error);
    {
        std::lock_guard lock(copy->mutex);
        // Marking the movie unreadable before finishing makes the finish callback discard it even
        // if the writer completes.
        copy->videoUnreadable = true;
    }
    // This side counts as finished so the audio side's finish still leads to finishWriting.
    markFinished(copy, true);
}

void LivePhoto::startCopyingAudio(const std::shared_ptr<MovieCopy>& copy) {
    // With no sound, or sound that cannot be read, the audio side is finished at once.
    if (copy->audioReader && copy->audioReader->startReading())
        copy->audioInput->requestMediaDataWhenReady(
            dispatch::Queue::makeSerial("audioWriterInputQueue"), [copy] { copyAudio(copy); });
    else
        markFinished(copy, false);
}

void LivePhoto::copyVideo(const std::shared_ptr<MovieCopy>& copy) {
    auto& input = *copy->videoInput;
    // Leaving the loop because the input is not ready means the input calls back later.
    while (input.isReadyForMoreMediaData()) {
        auto sample = copy->videoReader->copyNextSampleBuffer();
        if (sample) {
            // Progress is reported before the append, counting the frame now being written.
            ++copy->framesWritten;
            if (copy->progress)
                copy->progress(static_cast<double>(copy->framesWritten) / copy->frameCount);
            if (input.append(*sample))
                continue;
            const auto error = copy->writer->error();
            foundation::print("Cannot write: " + (error ? error->description : "nil"));
            copy->videoReader->cancelReading();
        }
        // The end of the samples, or a failed append: either way this side is done now, as a
        // failed writer never asks for more.
        input.markAsFinished();
        return markFinished(copy, true);
    }
    // A failed writer stops calling back, so this side must be marked finished here or the copy
    // would wait for good.
    if (copy->writer->status() == media::AssetWriter::Status::failed)
        markFinished(copy, true);
}

void LivePhoto::copyAudio(const std::shared_ptr<MovieCopy>& copy) {
    auto& input = *copy->audioInput;
    while (input.isReadyForMoreMediaData()) {
        if (auto sample = copy->audioReader->copyNextSampleBuffer()) {
            // A sample the input refuses is not reported; the loop simply goes on.
            input.append(*sample);
            continue;
        }
        input.markAsFinished();
        return markFinished(copy, false);
    }
    if (copy->writer->status() == media::AssetWriter::Status::failed)
        markFinished(copy, false);
}

// Called once or more per side; for example the video side ends first and returns here, then the
// audio side sets its flag, finds both set and asks the writer to finish.
void LivePhoto::markFinished(const std::shared_ptr<MovieCopy>& copy, bool video) {
    {
        std::lock_guard lock(copy->mutex);
        (video ? copy->videoFinished : copy->audioFinished) = true;
        if (!copy->videoFinished || !copy->audioFinished || copy->finishing)
            return;
        // The finishing flag keeps a repeated call, such as the failed-status check after
        // markAsFinished, from finishing the writer twice.
        copy->finishing = true;
    }
    // The lock is released before finishWriting, whose callback takes it again.
    copy->writer->finishWriting([copy] {
        // Only a completed writer with readable video yields the movie; any other outcome removes
        // the file and answers none.
        bool complete = copy->writer->status() == media::AssetWriter::Status::completed;
        {
            std::lock_guard lock(copy->mutex);
            complete = complete && !copy->videoUnreadable;
        }
        if (!complete)
            removeFiles({copy->destination});
        copy->completion(complete ? std::optional(copy->destination) : std::nullopt);
    });
}

void LivePhoto::saveToLibrary(const LivePhotoResources& resources,
                              std::function<void(bool success)> completion) {
    // One creation request adds the movie as the paired video and the JPEG as the photo, so the
    // library gets them as a single asset.
    photos::PhotoLibrary::shared().performChanges(
        [resources] {
            auto request = photos::AssetCreationRequest::forAsset();
            request->addResource(photos::AssetResourceType::pairedVideo, resources.pairedVideo);
            request->addResource(photos::AssetResourceType::photo, resources.pairedImage);
        },
        [completion = std::move(completion)](bool success, std::optional<foundation::Error> error) {
            // A failure is printed, but the completion only receives the success flag.
            if (error)
                printError(*error);
            if (completion)
                completion(success);
        });
}

} // namespace varnelo
