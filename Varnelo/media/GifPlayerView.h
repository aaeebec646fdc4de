#pragma once

#include "Varnelo/media/GifPlayerViewDelegate.h"
#include "Varnelo/media/Result.h"
#include "Varnelo/service/GifContent.h"
#include "foundation/Notification.h"
#include "foundation/Observation.h"
#include "foundation/Url.h"
#include "media/Player.h"
#include "media/PlayerLayer.h"
#include "ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace varnelo {

// Shows one item's animation as a silent video that loops without end. play(content) finds
// the item's original MP4 in the media cache (downloading it first when needed) and plays the
// local file, or streams the remote address when the download fails; the delegate hears when
// playback has started, and the end of the video seeks back to the start.
//
// Only the latest play call counts, by item or by address: a cache answer that arrives after
// any later call, or after the player was emptied (replaceCurrentItem(nullptr), as a reused
// cell does), plays nothing and calls nothing. A call for an item without an MP4 leaves the
// current video playing. Only http and https addresses are streamed. A pending lookup holds
// the view weakly. Main queue only.
class GifPlayerView : public ui::View {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<GifPlayerView> make(const graphics::Rect& frame = {});
    GifPlayerView(Key, const graphics::Rect& frame);
    ~GifPlayerView() override;

    // The readiness observation of the latest play(url); owners may end it by setting {}.
    [[nodiscard]] const foundation::Observation& observer() const { return observer_; }
    void setObserver(foundation::Observation observer);
    // Owners may set it, but the layer keeps the resize-aspect gravity of its setup: applying
    // this value stretched every video whose owner left it at resize.
    [[nodiscard]] std::optional<media::VideoGravity> aspect() const { return aspect_; }
    void setAspect(std::optional<media::VideoGravity> aspect);
    // Null when none is set or it has gone.
    [[nodiscard]] std::shared_ptr<GifPlayerViewDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<GifPlayerViewDelegate> delegate);

    [[nodiscard]] const std::shared_ptr<media::Player>& player() const { return player_; }
    [[nodiscard]] const std::shared_ptr<media::PlayerLayer>& avLayer() const { return avLayer_; }

    // Plays the item's original MP4; returns at once. The completion runs on the main queue
    // right after the video was handed to the player, and never when the item has no such
    // address, the view went away or was told to play something else meanwhile, or the
    // fallback address is not http or https.
    void play(const Content& content, std::function<void()> completion = {});
    // Replaces whatever the player was playing.
    void play(const foundation::Url& url);
    // Restarts the video from the beginning.
    void videoDidFinish();

private:
    void setupPlayer();
    void readinessDidChange(bool isReady);
    void playCachedResult(const Result<foundation::Url>& result, const std::string& remoteUrl,
                          const std::function<void()>& completion);
    void itemDidPlayToEnd(const foundation::Notification& notification);
    void currentItemDidChange(const std::shared_ptr<media::PlayerItem>& item);

    foundation::Observation observer_;
    std::optional<media::VideoGravity> aspect_ = media::VideoGravity::resize;
    std::weak_ptr<GifPlayerViewDelegate> delegate_;
    const std::shared_ptr<media::Player> player_ = media::Player::make();
    const std::shared_ptr<media::PlayerLayer> avLayer_ = media::PlayerLayer::make();
    // Numbers each play call and each emptying of the player, so a cache answer for an earlier
    // call is dropped.
    std::uint64_t playGeneration_ = 0;
    foundation::Observation currentItemObservation_;
};

} // namespace varnelo
