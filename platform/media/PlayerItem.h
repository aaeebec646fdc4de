#pragma once

#include "dispatch/Queue.h"
#include "foundation/Error.h"
#include "foundation/Observable.h"
#include "foundation/Url.h"
#include "media/URLAsset.h"
#include "media/VideoFrame.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace media {

namespace detail {
class ItemFrameSource;
}

enum class PlayerItemStatus { unknown, readyToPlay, failed };

// One piece of media as a player plays it. Loading starts when the item first becomes a
// player's current item and runs on the item's own serial queue: the item is ready to play
// once its first video frame is decoded, or fails with an error that says why. Nothing further
// is decoded until a frame is asked for, and beyond its decoder's reference frames the item
// holds one decoded frame and one picture, plus at most two picture buffers that no picture uses
// any more, kept for the next pictures.
//
// Belongs to the main queue: status changes are made and reported there, so an observation
// registered right after the item was made or handed to a player misses no change.
// Notifications are posted on the default centre on the main queue; their object is the item
// as a `const PlayerItem*`.
class PlayerItem : public std::enable_shared_from_this<PlayerItem> {
protected:
    struct Key {
        explicit Key() = default;
    };

public:
    using Status = PlayerItemStatus;
    using StatusCallback = std::function<void(const foundation::ObservedChange<Status>&)>;

    // Posted when playback reaches the end of the item, once per pass.
    static constexpr std::string_view didPlayToEndTimeNotification =
        "AVPlayerItemDidPlayToEndTimeNotification";
    // Posted when a frame needed for playback could not be read.
    static constexpr std::string_view playbackStalledNotification =
        "AVPlayerItemPlaybackStalledNotification";

    static std::shared_ptr<PlayerItem> make(foundation::Url url);
    static std::shared_ptr<PlayerItem> make(std::shared_ptr<URLAsset> asset);
    PlayerItem(Key, std::shared_ptr<URLAsset> asset);
    virtual ~PlayerItem();
    PlayerItem(const PlayerItem&) = delete;
    PlayerItem& operator=(const PlayerItem&) = delete;

    [[nodiscard]] Status status() const { return status_.value(); }
    [[nodiscard]] foundation::Observation observeStatus(foundation::ObservingOptions options,
                                                        StatusCallback callback);
    // Why the item failed; empty unless the status is failed.
    [[nodiscard]] const std::optional<foundation::Error>& error() const { return error_; }
    [[nodiscard]] const std::shared_ptr<URLAsset>& asset() const { return asset_; }
    // Seconds; 0 until the item is ready to play.
    [[nodiscard]] double duration() const { return duration_; }

    // Used by the player and its video outputs, on the main queue.
    // Starts loading, once.
    void startLoading();
    // The latest picture made for a request, if any.
    [[nodiscard]] const std::optional<VideoFrame>& frame() const { return frame_; }
    // Asks for the picture of a request unless it is the latest one made. The completion runs
    // on the main queue once the picture (or a later request's) is made or could not be made
    // (which posts the stalled notification); it is dropped when the item fails or goes away.
    // Requests made before the item is ready wait for it.
    void requestFrame(const FrameRequest& request, std::function<void()> completion = {});

private:
    void finishLoading(const foundation::Expected<double>& result);
    void renderWantedFrame();
    void finishRendering(const FrameRequest& request,
                         const foundation::Expected<VideoFrame>& result);
    void postNotification(std::string_view name);

    const std::shared_ptr<URLAsset> asset_;
    const std::shared_ptr<dispatch::Queue> queue_;
    const std::shared_ptr<detail::ItemFrameSource> source_;

    foundation::Observable<Status> status_{Status::unknown};
    std::optional<foundation::Error> error_;
    double duration_ = 0;
    bool loadingStarted_ = false;

    std::optional<FrameRequest> wantedFrame_;
    std::optional<FrameRequest> madeFrame_;
    std::optional<VideoFrame> frame_;
    std::vector<std::function<void()>> frameCompletions_;
    bool rendering_ = false;
    bool stalled_ = false;
};

} // namespace media
