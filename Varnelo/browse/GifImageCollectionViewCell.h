#pragma once

#include "foundation/Notification.h"
#include "foundation/Observation.h"
#include "foundation/Url.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/PlayerLayer.h"
#include "ui/CollectionViewCell.h"
#include "ui/ImageView.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace varnelo {

// The staggered grid's cell: plays one item's MP4 preview, a local file or a remote address,
// silently and without end inside a rounded container, with a player of its own. It is made
// only by its nib, "RelatedGifsCollectionViewCell".
//
// A video is attached once its item is ready; reuse stops it and forgets it, and nothing of
// an item the cell has let go of (a late readiness, an end of playback) ever reaches the cell.
// Main queue only.
class GifImageCollectionViewCell : public ui::CollectionViewCell {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* nibName = "RelatedGifsCollectionViewCell";
    static constexpr double cornerRadius = 6.5;

    // Registers the nib that builds the cell with its outlets connected.
    static void registerNib();

    GifImageCollectionViewCell(Key, const graphics::Rect& frame);
    ~GifImageCollectionViewCell() override;

    // The views the nib builds and connects before awakeFromNib.
    struct Outlets {
        std::weak_ptr<ui::View> playerContainer;
        std::weak_ptr<ui::View> containerView;
        std::weak_ptr<ui::ImageView> thumbnailView;
    };
    void connect(Outlets outlets);
    [[nodiscard]] std::shared_ptr<ui::View> playerContainer() const {
        return outlets_.playerContainer.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::View> containerView() const {
        return outlets_.containerView.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::ImageView> thumbnailView() const {
        return outlets_.thumbnailView.lock();
    }

    // The current video: the status observation of its item, its player, the layer that shows
    // it (once the item is ready) and the item.
    [[nodiscard]] const std::optional<foundation::Observation>& observer() const {
        return observer_;
    }
    [[nodiscard]] std::shared_ptr<media::Player> player() const { return player_; }
    [[nodiscard]] std::shared_ptr<media::PlayerLayer> avLayer() const { return avLayer_; }
    [[nodiscard]] std::shared_ptr<media::PlayerItem> playerItem() const { return playerItem_; }

    // Counts the cell's reuses, so a configurer can tell that an answer it waited for belongs
    // to an item the cell no longer shows.
    [[nodiscard]] std::uint64_t configuration() const { return configuration_; }

    void awakeFromNib() override;
    // Stops and forgets the current video.
    void prepareForReuse() override;

    // Replaces the current video with the one at the address and starts loading it; it plays
    // once it is ready.
    void play(const foundation::Url& url);
    // Restarts the video from the beginning.
    void videoDidFinish(const foundation::Notification& notification);
    // Ends the end-of-video registrations and the status observation.
    void removeObservers();

private:
    void statusDidChange(const std::shared_ptr<media::PlayerItem>& item,
                         media::PlayerItemStatus status);
    void attachVideo(const std::shared_ptr<media::PlayerItem>& item);
    void stopVideo();

    Outlets outlets_;
    std::optional<foundation::Observation> observer_;
    std::shared_ptr<media::Player> player_;
    std::shared_ptr<media::PlayerLayer> avLayer_;
    std::shared_ptr<media::PlayerItem> playerItem_;
    std::uint64_t configuration_ = 0;
};

} // namespace varnelo
