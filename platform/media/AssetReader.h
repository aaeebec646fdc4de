#pragma once

#include "foundation/Error.h"
#include "foundation/Url.h"
#include "media/AssetTrack.h"
#include "media/MetadataItem.h"
#include "media/SampleBuffer.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace media {

namespace detail {
class MediaInput;
struct MetadataKey;
} // namespace detail

// Reads the samples of one track of a local movie, in decode order: decoded pictures
// (`OutputMode::decoded`, video only) or the container's compressed samples
// (`OutputMode::passthrough`). Only "file:" addresses are read. Reading runs on one thread at a
// time; cancelReading may come from any thread and ends the reading at the next sample.
class AssetReader {
    struct Key {
        explicit Key() = default;
    };

public:
    enum class Status { unknown, reading, completed, failed, cancelled };
    enum class OutputMode { decoded, passthrough };

    [[nodiscard]] static foundation::Expected<std::shared_ptr<AssetReader>>
    make(const foundation::Url& url);
    explicit AssetReader(Key);
    ~AssetReader();

    // The asset's properties.
    [[nodiscard]] const std::vector<AssetTrack>& tracks() const { return tracks_; }
    [[nodiscard]] std::vector<AssetTrack> tracks(MediaType mediaType) const;
    // In the time scale of the first video track (microseconds when there is none).
    [[nodiscard]] MediaTime duration() const { return duration_; }
    [[nodiscard]] std::optional<FormatDescription> formatDescription(const AssetTrack& track) const;

    // One output per reader, added before reading starts; false for a track of another
    // asset, or a decoded output for a track without pictures.
    bool addOutput(const AssetTrack& track, OutputMode mode);
    // False, with error() set, when the output cannot be read.
    bool startReading();
    // The next sample; none at the end, after a failure or once cancelled.
    [[nodiscard]] std::optional<SampleBuffer> copyNextSampleBuffer();
    // The items of a sample of a passthrough output on a boxed timed metadata ("mebx") track,
    // over the sample's time range; none for other samples.
    [[nodiscard]] std::optional<TimedMetadataGroup>
    timedMetadataGroup(const SampleBuffer& sample) const;
    void cancelReading();

    [[nodiscard]] Status status() const;
    [[nodiscard]] std::optional<foundation::Error> error() const;

private:
    // The steps behind startReading and copyNextSampleBuffer, each failing with its reason
    // (libav's where libav refused); those two record it as the reader's error.
    [[nodiscard]] foundation::Status prepareOutput();
    [[nodiscard]] foundation::Status openDecoder();
    // The next sample; none at the end or once cancelled.
    [[nodiscard]] foundation::Expected<std::optional<SampleBuffer>> nextPacket();
    [[nodiscard]] foundation::Expected<std::optional<SampleBuffer>> nextPicture();
    // Reads the next packet of the output's stream into packet_; false at the end or once
    // cancelled.
    [[nodiscard]] foundation::Expected<bool> readPacket();
    void fail(foundation::Error error);
    void setStatus(Status status);

    std::filesystem::path path_;
    std::unique_ptr<detail::MediaInput> input_;
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    std::vector<AssetTrack> tracks_;
    MediaTime duration_;

    // The output, used by the reading thread only.
    int streamIndex_ = -1;
    OutputMode mode_ = OutputMode::passthrough;
    // Its decoder and packet, libav objects that only AssetReader.cpp sees.
    struct OutputState;
    const std::unique_ptr<OutputState> output_;
    bool drained_ = false;
    std::vector<detail::MetadataKey> metadataKeys_;

    mutable std::mutex mutex_;
    // Guarded by mutex_.
    Status status_ = Status::unknown;
    std::optional<foundation::Error> error_;
};

} // namespace media
