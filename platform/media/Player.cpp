/*
 * Keeps playback time as a position fixed at a clock anchor, and currentTime extrapolates from
 * both while advancing_. resumeTime decides whether time advances and, through scheduleEnd, queues
 * a main-queue callback for when the end is due. The item's status observer runs the freeze and
 * resume pair, so readiness alone starts time.
 */
#include "media/Player.h"

#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "foundation/NotificationCenter.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace media {

std::shared_ptr<Player> Player::make(std::shared_ptr<PlayerItem> item) {
    auto player = std::make_shared<Player>(Key{});
    if (item)
        player->replaceCurrentItem(std::move(item));
    return player;
}

Player::Player(Key) {}

Player::~Player() = default;

void Player::replaceCurrentItem(std::shared_ptr<PlayerItem> item) {
    assert(dispatch::isMainThread());
    freezeTime();
    // The old item's observation is dropped first, so its later status changes no longer move this
    // player's time.
    itemStatus_.invalidate();
    position_ = 0;
    atEnd_ = false;
    if (item) {
        item->startLoading();
        itemStatus_ = item->observeStatus(foundation::ObservingOptions::none, [this](const auto&) {
            freezeTime();
            resumeTime();
        });
    }
    item_.set(std::move(item));
    resumeTime();
}

foundation::Observation Player::observeCurrentItem(foundation::ObservingOptions options,
                                                   ItemCallback callback) {
    return item_.observe(options, std::move(callback));
}

void Player::setRate(double rate) {
    assert(dispatch::isMainThread());
    freezeTime();
    rate_ = rate;
    resumeTime();
}

double Player::currentTime() const {
    if (!advancing_)
        return position_;
    // For example, position 2, anchor 10, now 13 and rate 2 give 2 + 6 = 8, clamped to the
    // duration. With no item, the upper bound is 0.
    const double elapsed = (dispatch::clock().now() - anchor_) * rate_;
    auto item = currentItem();
    return std::clamp(position_ + elapsed, 0.0, item ? item->duration() : 0.0);
}

void Player::seek(double seconds, std::function<void(bool finished)> completion) {
    assert(dispatch::isMainThread());
    freezeTime();
    position_ = std::max(0.0, seconds);
    if (isItemReady())
        position_ = std::min(position_, currentItem()->duration());
    atEnd_ = false;
    resumeTime();
    if (completion)
        dispatch::Queue::main().async([completion] { completion(true); });
}

void Player::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void Player::freezeTime() {
    position_ = currentTime();
    anchor_ = dispatch::clock().now();
}

void Player::resumeTime() {
    anchor_ = dispatch::clock().now();
    if (isItemReady())
        position_ = std::min(position_, currentItem()->duration());
    advancing_ = rate_ != 0 && isItemReady() && !atEnd_;
    scheduleEnd();
}

bool Player::isItemReady() const {
    auto item = currentItem();
    return item && item->status() == PlayerItemStatus::readyToPlay;
}

void Player::scheduleEnd() {
    // The generation is bumped on every call, even when nothing gets scheduled, so any earlier
    // pending callback sees a stale number and does nothing.
    const auto generation = ++endGeneration_;
    if (!advancing_ || rate_ <= 0)
        return;
    // This is clock seconds to the end: remaining media time divided by rate, so 10 s left at rate
    // 2 is due in 5 s.
    const double remaining = (currentItem()->duration() - position_) / rate_;
    dispatch::Queue::main().asyncAfter(remaining, [weak = weak_from_this(), generation] {
        auto self = weak.lock();
        if (self && self->endGeneration_ == generation)
            self->reachEnd();
    });
}

void Player::reachEnd() {
    auto item = currentItem();
    freezeTime();
    // Pinning the position and setting atEnd_ makes resumeTime keep time still, even when the rate
    // stays non-zero under ActionAtItemEnd::none.
    position_ = item->duration();
    atEnd_ = true;
    if (actionAtItemEnd_ == ActionAtItemEnd::pause)
        rate_ = 0;
    resumeTime();
    foundation::NotificationCenter::defaultCenter().post(
        std::string(PlayerItem::didPlayToEndTimeNotification),
        static_cast<const PlayerItem*>(item.get()));
}

} // namespace media
