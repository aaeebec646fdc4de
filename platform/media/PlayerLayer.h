#pragma once

#include "foundation/Observable.h"
#include "graphics/Geometry.h"
#include "media/Player.h"
#include "media/VideoPicture.h"
#include "ui/Layer.h"

#include <functional>
#include <memory>
#include <optional>

namespace media {

class VideoOutput;

// How the video is fitted into the layer's bounds.
enum class VideoGravity {
    // Stretched to fill the bounds.
    resize,
    // Scaled to fit inside the bounds, keeping its aspect ratio; centred.
    resizeAspect,
    // Scaled to cover the bounds, keeping its aspect ratio; centred and cut to the bounds.
    resizeAspectFill,
};

// A layer that shows a player's pictures. It is ready for display once the player's current
// item has its first frame decoded, and not while a new item loads. The renderer asks for the
// current picture each time it draws; a picture is decoded only then, so a layer nobody draws
// costs nothing beyond the first frame. Pictures are made at the layer's size in pixels (the
// screen's scale), never above the video's own size: the renderer scales them into place. A
// covering video is made only as far as the bounds show it.
//
// Belongs to the main queue.
class PlayerLayer : public ui::Layer {
    struct Key {
        explicit Key() = default;
    };

public:
    using ReadinessCallback = std::function<void(const foundation::ObservedChange<bool>&)>;

    // What to draw and where, in the layer's own coordinates (always inside its bounds).
    struct Picture {
        std::shared_ptr<const VideoPicture> image;
        graphics::Rect rect;
    };

    static std::shared_ptr<PlayerLayer> make(std::shared_ptr<Player> player = nullptr);
    explicit PlayerLayer(Key);

    [[nodiscard]] std::shared_ptr<Player> player() const;
    void setPlayer(std::shared_ptr<Player> player);

    [[nodiscard]] VideoGravity videoGravity() const { return videoGravity_; }
    void setVideoGravity(VideoGravity gravity) { videoGravity_ = gravity; }
    // Where the whole video lies under the gravity, in the layer's coordinates; with
    // resizeAspectFill it reaches past the bounds. Empty until the video's size is known.
    [[nodiscard]] graphics::Rect videoRect() const;

    [[nodiscard]] bool isReadyForDisplay() const;
    [[nodiscard]] foundation::Observation
    observeReadyForDisplay(foundation::ObservingOptions options, ReadinessCallback callback);

    // The picture at the player's current time once it has been decoded, else the latest one
    // of the current item; none before the first or without room to draw. onNewFrame runs on
    // the main queue when a picture asked for arrives, so the renderer draws again.
    [[nodiscard]] std::optional<Picture> currentPicture();
    std::function<void()> onNewFrame;

private:
    struct Placement {
        // Where the picture goes, in points.
        graphics::Rect rect;
        // The picture's size.
        int pixelWidth = 0;
        int pixelHeight = 0;
        // The part of the video it shows, as fractions of the video, on whole pixels of the
        // video scaled for the layer.
        graphics::Rect kept = graphics::Rect::make(0, 0, 1, 1);
    };

    [[nodiscard]] graphics::Size videoSize() const;
    [[nodiscard]] std::optional<Placement> placement() const;

    const std::shared_ptr<VideoOutput> output_;
    VideoGravity videoGravity_ = VideoGravity::resizeAspect;
};

} // namespace media
