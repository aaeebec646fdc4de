/*
 * Ties an output to its player's current item: setPlayer follows current-item changes, watchItem
 * follows that item's status, and updateReadiness turns both into readyForDisplay_. currentFrame
 * returns the item's latest frame and, once a pixel size is set, asks the item for the picture at
 * the player's time.
 */
#include "media/VideoOutput.h"

#include "dispatch/Queue.h"

#include <cassert>

namespace media {

std::shared_ptr<VideoOutput> VideoOutput::make(std::shared_ptr<Player> player) {
    auto output = std::make_shared<VideoOutput>(Key{});
    output->setPlayer(std::move(player));
    return output;
}

VideoOutput::VideoOutput(Key) {}

void VideoOutput::setPlayer(std::shared_ptr<Player> player) {
    assert(dispatch::isMainThread());
    // Both observations capture a raw this, so they end before the player changes and no callback
    // of the old player or item reaches this output.
    playerItem_.invalidate();
    itemStatus_.invalidate();
    player_ = std::move(player);
    if (player_) {
        playerItem_ = player_->observeCurrentItem(
            foundation::ObservingOptions::newValue,
            [this](const auto& change) { watchItem(change.newValue.value_or(nullptr)); });
        watchItem(player_->currentItem());
    } else {
        watchItem(nullptr);
    }
}

void VideoOutput::setPixelSize(int width, int height, const graphics::Rect& kept) {
    width_ = width;
    height_ = height;
    kept_ = kept;
}

foundation::Observation VideoOutput::observeReadyForDisplay(foundation::ObservingOptions options,
                                                            ReadinessCallback callback) {
    return readyForDisplay_.observe(options, std::move(callback));
}

std::optional<VideoFrame> VideoOutput::currentFrame() {
    assert(dispatch::isMainThread());
    auto item = player_ ? player_->currentItem() : nullptr;
    if (!item || !isReadyForDisplay())
        return std::nullopt;
    if (width_ > 0 && height_ > 0) {
        item->requestFrame({player_->currentTime(), width_, height_, kept_},
                           [weak = weak_from_this()] {
                               auto self = weak.lock();
                               if (!self || !self->onNewFrame)
                                   return;
                               auto notify = self->onNewFrame;
                               notify();
                           });
    }
    return item->frame();
}

void VideoOutput::watchItem(const std::shared_ptr<PlayerItem>& item) {
    itemStatus_.invalidate();
    if (item)
        itemStatus_ = item->observeStatus(foundation::ObservingOptions::none,
                                          [this](const auto&) { updateReadiness(); });
    updateReadiness();
}

void VideoOutput::updateReadiness() {
    // This reads the player's current item rather than the watched one, so readiness follows the
    // item now playing.
    auto item = player_ ? player_->currentItem() : nullptr;
    const bool ready = item && item->status() == PlayerItemStatus::readyToPlay;
    // The value is set only when it flips, so observers never hear the same value twice.
    if (ready != readyForDisplay_.value())
        readyForDisplay_.set(ready);
}

} // namespace media
