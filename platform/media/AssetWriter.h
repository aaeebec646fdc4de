#pragma once

#include "foundation/Error.h"
#include "foundation/Url.h"
#include "media/AssetWriterInput.h"
#include "media/MetadataItem.h"
#include "media/Rational.h"
#include "media/SampleBuffer.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace media {

class QuickTimeWriter;

// Writes a QuickTime movie at a local file from the samples its inputs are given: H.264 video
// encoded from pictures, compressed samples copied as they are, timed metadata, and
// file-level metadata. Inputs append from their own queues at the same time; the writer keeps
// their samples apart in one file. Safe to use from any thread.
class AssetWriter : public std::enable_shared_from_this<AssetWriter> {
    struct Key {
        explicit Key() = default;
    };

public:
    enum class Status { unknown, writing, completed, failed };

    // What the video input encodes to: H.264 at this size (even width and height), shown
    // through the matrix. Pictures one column or row larger lose their last column or row;
    // pictures of any other size are scaled.
    struct VideoSettings {
        int width = 0;
        int height = 0;
        std::array<int32_t, 9> matrix{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
        // The track's time scale and picture rate.
        Rational timeBase{1, 600};
        Rational frameRate{30, 1};
    };

    // Creates the file (replacing one that is there). Only "file:" addresses.
    [[nodiscard]] static foundation::Expected<std::shared_ptr<AssetWriter>>
    make(const foundation::Url& url);
    AssetWriter(Key, foundation::Url url);
    ~AssetWriter();

    [[nodiscard]] const foundation::Url& outputURL() const { return url_; }

    // Inputs are added before writing starts.
    [[nodiscard]] foundation::Expected<std::shared_ptr<AssetWriterInput>>
    addVideoInput(const VideoSettings& settings);
    // Copies the samples of a track described so (AAC audio).
    [[nodiscard]] foundation::Expected<std::shared_ptr<AssetWriterInput>>
    addPassthroughInput(const FormatDescription& source);
    // A timed metadata track whose groups hold items of these keys.
    [[nodiscard]] std::shared_ptr<AssetWriterInput>
    addTimedMetadataInput(std::vector<MetadataSpecification> keys);
    // File-level items.
    void setMetadata(std::vector<MetadataItem> items);

    // Samples are placed at their own times: source time zero is the movie's start.
    bool startWriting();
    // Marks every input finished, completes the file and then runs the completion on a
    // background queue; status() then says whether the movie is complete.
    void finishWriting(std::function<void()> completion);

    [[nodiscard]] Status status() const;
    [[nodiscard]] std::optional<foundation::Error> error() const;

private:
    friend class AssetWriterInput;
    // For inputs: stores a sample of the track. Fails when the writer is not writing or the file
    // refuses the sample; the input then fails the writer.
    [[nodiscard]] foundation::Status appendSample(int track, std::string_view data,
                                                  int64_t decodeTime, int64_t presentationTime,
                                                  int64_t duration, bool isSync);
    int addMetadataTrack(std::vector<MetadataSpecification> keys, int timescale);
    void fail(foundation::Error error);
    void finishNow();

    const foundation::Url url_;
    std::vector<std::shared_ptr<AssetWriterInput>> inputs_;

    mutable std::mutex mutex_;
    // Guarded by mutex_.
    std::unique_ptr<QuickTimeWriter> file_;
    Status status_ = Status::unknown;
    std::optional<foundation::Error> error_;
};

} // namespace media
