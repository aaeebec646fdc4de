#pragma once

#include "foundation/Observable.h"
#include "graphics/Geometry.h"
#include "media/Player.h"
#include "media/VideoFrame.h"

#include <functional>
#include <memory>
#include <optional>

namespace media {

// The pictures of a player, for whatever draws them (the UI kit's player layer). Ready for
// display once the player's current item has its first frame decoded; not ready while a new
// item loads or without one. Pictures are made only when asked for, at the pixel size set
// here, so an output nobody draws costs nothing beyond the first frame.
//
// Belongs to the main queue.
class VideoOutput : public std::enable_shared_from_this<VideoOutput> {
    struct Key {
        explicit Key() = default;
    };

public:
    using ReadinessCallback = std::function<void(const foundation::ObservedChange<bool>&)>;

    static std::shared_ptr<VideoOutput> make(std::shared_ptr<Player> player = nullptr);
    explicit VideoOutput(Key);
    VideoOutput(const VideoOutput&) = delete;
    VideoOutput& operator=(const VideoOutput&) = delete;

    [[nodiscard]] const std::shared_ptr<Player>& player() const { return player_; }
    void setPlayer(std::shared_ptr<Player> player);

    // The size of the pictures in pixels; nothing is made while either side is 0. They show the
    // part `kept` of the video, in fractions of its width and height.
    void setPixelSize(int width, int height,
                      const graphics::Rect& kept = graphics::Rect::make(0, 0, 1, 1));

    [[nodiscard]] bool isReadyForDisplay() const { return readyForDisplay_.value(); }
    [[nodiscard]] foundation::Observation
    observeReadyForDisplay(foundation::ObservingOptions options, ReadinessCallback callback);

    // The picture for the player's current time when it has been made, otherwise the latest
    // one made for the current item (none before the first). Asks for the current picture,
    // and onNewFrame runs when it arrives, so the caller draws again then.
    [[nodiscard]] std::optional<VideoFrame> currentFrame();
    std::function<void()> onNewFrame;

private:
    void watchItem(const std::shared_ptr<PlayerItem>& item);
    void updateReadiness();

    std::shared_ptr<Player> player_;
    int width_ = 0;
    int height_ = 0;
    graphics::Rect kept_ = graphics::Rect::make(0, 0, 1, 1);
    foundation::Observable<bool> readyForDisplay_{false};
    foundation::Observation playerItem_;
    foundation::Observation itemStatus_;
};

} // namespace media
