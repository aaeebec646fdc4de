#pragma once

#include "dispatch/Queue.h"
#include "foundation/Error.h"
#include "media/MetadataItem.h"
#include "media/SampleBuffer.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace media {

class AssetWriter;

namespace detail {
class VideoEncoder;
struct EncodedPicture;
} // namespace detail

// One stream of an asset writer's movie: pictures it encodes as H.264, compressed samples it
// stores unchanged (passthrough), or timed metadata groups. Appends come from one queue at a
// time; markAsFinished and the readiness check may come from any.
class AssetWriterInput : public std::enable_shared_from_this<AssetWriterInput> {
    struct Key {
        explicit Key() = default;
    };

public:
    enum class Kind { video, passthrough, timedMetadata };

    AssetWriterInput(Key, std::weak_ptr<AssetWriter> writer, Kind kind);
    ~AssetWriterInput();

    [[nodiscard]] Kind kind() const { return kind_; }
    // True while the writer is writing and the input has not been marked finished.
    [[nodiscard]] bool isReadyForMoreMediaData() const;
    // Runs the block on the queue, and again each time it returns while the input is still
    // ready, so a block that appends what it has and returns is called for more.
    void requestMediaDataWhenReady(std::shared_ptr<dispatch::Queue> queue,
                                   std::function<void()> block);

    // False when the sample cannot be stored (the writer's error says why).
    bool append(const SampleBuffer& sample);
    // Timed metadata inputs only.
    bool appendTimedMetadataGroup(const TimedMetadataGroup& group);
    // No more samples: a video input hands on the pictures its encoder still holds.
    void markAsFinished();

private:
    friend class AssetWriter;
    static std::shared_ptr<AssetWriterInput> make(std::weak_ptr<AssetWriter> writer, Kind kind);
    void scheduleRequest(std::shared_ptr<dispatch::Queue> queue, std::function<void()> block);
    // The steps of the appends, each failing with its reason (the encoder's, the file's).
    [[nodiscard]] foundation::Status appendPicture(AssetWriter& writer, const SampleBuffer& sample);
    [[nodiscard]] foundation::Status appendPacket(AssetWriter& writer, const SampleBuffer& sample);
    [[nodiscard]] foundation::Status appendGroup(AssetWriter& writer,
                                                 const TimedMetadataGroup& group);
    [[nodiscard]] foundation::Status
    appendEncoded(AssetWriter& writer,
                  const foundation::Expected<std::vector<detail::EncodedPicture>>& pictures);
    // A failed append fails the whole writer, whose error() then says why. True when the append
    // succeeded.
    static bool reportToWriter(AssetWriter& writer, const foundation::Status& appended);

    const std::weak_ptr<AssetWriter> writer_;
    const Kind kind_;
    // Set by the writer when it adds the input; used by the appending queue only.
    int track_ = -1;
    int timescale_ = 1;
    std::unique_ptr<detail::VideoEncoder> encoder_;
    std::vector<MetadataSpecification> keys_;

    mutable std::mutex mutex_;
    // Guarded by mutex_.
    bool finished_ = false;
};

} // namespace media
