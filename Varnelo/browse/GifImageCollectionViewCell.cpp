/*
 * Builds the grid cell in code under its nib name and runs one looping video at a time. play
 * creates an item and a player and watches the item's status through weak references. When the
 * item is ready, statusDidChange subscribes to that item's end of playback and defers attachVideo
 * to a later main-queue turn, which adds the layer only if the item is still the current one.
 * Reuse bumps configuration_ and, like a new play, goes through stopVideo, which drops the item,
 * player, observations and layer together.
 */
#include "Varnelo/browse/GifImageCollectionViewCell.h"

#include "Varnelo/ui/ViewHelpers.h"
#include "dispatch/Queue.h"
#include "foundation/Console.h"
#include "foundation/NotificationCenter.h"
#include "ui/LayoutConstraint.h"
#include "ui/Nib.h"
#include "ui/Transaction.h"
#include "ui/WeakSelf.h"

#include <cassert>
#include <string>

namespace varnelo {
namespace {

// The nib's default size; the grid's layout sets the real one.
constexpr graphics::Rect nibFrame = graphics::Rect::make(0, 0, 180, 240);

// The item's own address is the sender, so a registration hears only that item's end of playback
// and not another cell's.
const void* senderOf(const media::PlayerItem& item) {
    return static_cast<const media::PlayerItem*>(&item);
}

} // namespace

// Each view fills the one it sits in: the container fills the content view, the player container
// fills the container, and the thumbnail fills the player container.
void GifImageCollectionViewCell::registerNib() {
    ui::Nib::registerNib(nibName, [](const std::shared_ptr<ui::Responder>&) {
        auto cell = std::make_shared<GifImageCollectionViewCell>(Key{}, nibFrame);
        auto container = ui::View::make();
        auto players = ui::View::make();
        auto thumbnail = ui::ImageView::make(graphics::Rect{});
        pinEdges(container, cell->contentView());
        pinEdges(players, container);
        pinEdges(thumbnail, players);
        cell->connect(
            {.playerContainer = players, .containerView = container, .thumbnailView = thumbnail});
        return std::vector<std::shared_ptr<ui::View>>{cell};
    });
}

GifImageCollectionViewCell::GifImageCollectionViewCell(Key, const graphics::Rect& frame)
    : ui::CollectionViewCell(frame) {}

GifImageCollectionViewCell::~GifImageCollectionViewCell() {
    foundation::print("I'm gone");
}

void GifImageCollectionViewCell::connect(Outlets outlets) {
    outlets_ = std::move(outlets);
}

void GifImageCollectionViewCell::awakeFromNib() {
    ui::CollectionViewCell::awakeFromNib();
    if (auto container = containerView()) {
        container->setBackgroundColor(graphics::Color::darkGray());
        container->layer()->setCornerRadius(cornerRadius);
    }
    if (auto players = playerContainer()) {
        players->layer()->setCornerRadius(cornerRadius);
        // Masking clips the video layer, added later, to the rounded corners.
        players->layer()->setMasksToBounds(true);
    }
}

void GifImageCollectionViewCell::prepareForReuse() {
    ui::CollectionViewCell::prepareForReuse();
    // Any media answer captured with the old count no longer matches, so deliverMedia drops it.
    ++configuration_;
    stopVideo();
}

void GifImageCollectionViewCell::stopVideo() {
    // The item is dropped first, so an attachVideo that is already queued finds its item no longer
    // current and does nothing.
    playerItem_.reset();
    if (player_) {
        player_->cancelPendingPrerolls();
        player_->replaceCurrentItem(nullptr);
    }
    player_.reset();
    removeObservers();
    if (avLayer_)
        avLayer_->removeFromSuperlayer();
    avLayer_.reset();
}

void GifImageCollectionViewCell::play(const foundation::Url& url) {
    // A second video in the same cell replaces the first rather than playing under it.
    stopVideo();
    auto item = media::PlayerItem::make(url);
    playerItem_ = item;
    // The weak captures keep the observation from holding the cell or the item alive. A change is
    // passed on only while both still exist and the change carries a new status.
    observer_ = item->observeStatus(
        foundation::ObservingOptions::newValue | foundation::ObservingOptions::oldValue,
        [weak = ui::weakSelf(this),
         weakItem = std::weak_ptr<media::PlayerItem>(item)](const auto& change) {
            auto self = weak.lock();
            auto observed = weakItem.lock();
            if (self && observed && change.newValue)
                self->statusDidChange(observed, *change.newValue);
        });
    player_ = media::Player::make();
    player_->replaceCurrentItem(item);
    // At the end of the item the player just stops where it is; videoDidFinish then seeks to zero
    // and plays again, which makes the loop.
    player_->setActionAtItemEnd(media::ActionAtItemEnd::none);
    if (auto players = playerContainer())
        players->setAlpha(1);
}

void GifImageCollectionViewCell::statusDidChange(const std::shared_ptr<media::PlayerItem>& item,
                                                 media::PlayerItemStatus status) {
    switch (status) {
    case media::PlayerItemStatus::failed:
        foundation::print("failed to play cause " +
                          (item->error() ? item->error()->description : std::string()));
        return;
    case media::PlayerItemStatus::readyToPlay:
        // The registration is for this item only, and removeObservers ends it when the video is
        // stopped or replaced.
        foundation::NotificationCenter::defaultCenter().addObserver(
            std::static_pointer_cast<GifImageCollectionViewCell>(shared_from_this()),
            &GifImageCollectionViewCell::videoDidFinish,
            std::string(media::PlayerItem::didPlayToEndTimeNotification), senderOf(*item));
        // The layer is attached on a later main-queue turn; the weak capture lets a released cell
        // skip that step.
        dispatch::Queue::main().async([weak = ui::weakSelf(this), item] {
            if (auto self = weak.lock())
                self->attachVideo(item);
        });
        return;
    case media::PlayerItemStatus::unknown:
        foundation::print("not ready to play");
        return;
    }
}

void GifImageCollectionViewCell::attachVideo(const std::shared_ptr<media::PlayerItem>& item) {
    assert(dispatch::isMainThread());
    // The cell may have been reused or given another video since the item became ready.
    const auto players = playerContainer();
    if (item != playerItem_ || !player_ || !players)
        return;
    avLayer_ = media::PlayerLayer::make(player_);
    avLayer_->setVideoGravity(media::VideoGravity::resizeAspectFill);
    // Actions are off, so the layer takes its frame at once instead of animating into it.
    ui::Transaction::begin();
    ui::Transaction::setDisableActions(true);
    avLayer_->setFrame(players->bounds());
    ui::Transaction::commit();
    players->layer()->addSublayer(avLayer_);
    player_->cancelPendingPrerolls();
    player_->play();
    setAlpha(1);
}

void GifImageCollectionViewCell::videoDidFinish(const foundation::Notification& /*notification*/) {
    // With no player the video has been stopped, so nothing restarts.
    if (!player_)
        return;
    player_->seek(0);
    player_->play();
}

void GifImageCollectionViewCell::removeObservers() {
    // Removes every registration of this cell, whatever its sender.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    observer_.reset();
}

} // namespace varnelo
