/*
 * Builds caching player items and relays their status and stall events to the item's delegate.
 * make rewrites the address into the item's own scheme, so the asset's loader sends every read to
 * the ResourceLoaderDelegate. It then links that delegate back to the item weakly and registers
 * the status observation and the stall notification; the destructor undoes these registrations.
 * The delegate pointer is read under mutex_ and called outside it.
 */
#include "Varnelo/media/CachingPlayerItem.h"

#include "Varnelo/media/CachingPlayerItemResourceLoaderDelegate.h"
#include "dispatch/Queue.h"
#include "foundation/NotificationCenter.h"
#include "media/URLAsset.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace varnelo {
namespace {

// Marked noreturn so callers can go on as if the check passed, without returning a value.
[[noreturn]] void stopTheProgram(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    std::abort();
}

// The address with its scheme replaced by the item's own.
foundation::Url playerAddress(const foundation::Url& url) {
    if (url.scheme().empty())
        stopTheProgram("Urls without a scheme are not supported");
    const std::string text = CachingPlayerItem::cachingPlayerItemScheme +
                             url.absoluteString().substr(url.scheme().size());
    auto parsed = foundation::Url::parse(text);
    if (!parsed)
        stopTheProgram("Urls without a scheme are not supported");
    return *parsed;
}

} // namespace

std::shared_ptr<CachingPlayerItem>
CachingPlayerItem::make(const foundation::Url& url,
                        const std::optional<std::string>& customFileExtension) {
    auto playerUrl = playerAddress(url);
    // With extension "mp4", ".../video.mov" becomes ".../video.mp4". Only the player's address
    // changes; url_ keeps the original for the download.
    if (customFileExtension)
        playerUrl = playerUrl.deletingPathExtension().appendingPathExtension(*customFileExtension);
    // Key is private, so only make can build an item. Building it through make_shared is what
    // allows the weak and shared references taken below.
    auto item = std::make_shared<CachingPlayerItem>(Key{}, url, playerUrl);
    // The owner link is set here because a weak_ptr to the item cannot be made inside its
    // constructor.
    item->resourceLoaderDelegate_->setOwner(item);
    item->statusObservation_ =
        item->observeStatus(foundation::ObservingOptions::newValue,
                            [raw = item.get()](const auto&) { raw->statusDidChange(); });
    foundation::NotificationCenter::defaultCenter().addObserver(
        item, &CachingPlayerItem::playbackStalledHandler, std::string(playbackStalledNotification),
        static_cast<const PlayerItem*>(item.get()));
    return item;
}

CachingPlayerItem::CachingPlayerItem(Key, const foundation::Url& url,
                                     const foundation::Url& playerUrl)
    : PlayerItem(PlayerItem::Key{}, media::URLAsset::make(playerUrl)),
      resourceLoaderDelegate_(std::make_shared<ResourceLoaderDelegate>()), url_(url) {
    // Loader callbacks go to the main queue, which the delegate's loader methods assert.
    asset()->resourceLoader().setDelegate(resourceLoaderDelegate_, dispatch::Queue::main());
}

CachingPlayerItem::~CachingPlayerItem() {
    // The destructor removes the observers first, then stops the status observation, then cancels
    // the download session.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    statusObservation_.invalidate();
    resourceLoaderDelegate_->invalidate();
}

void CachingPlayerItem::download() {
    resourceLoaderDelegate_->startDownloadIfNeeded(url_);
}

std::shared_ptr<CachingPlayerItemDelegate> CachingPlayerItem::delegate() const {
    // Returns null once the delegate has been destroyed, so callers test the result before using
    // it.
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void CachingPlayerItem::setDelegate(std::weak_ptr<CachingPlayerItemDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

void CachingPlayerItem::statusDidChange() {
    // Fires on every status change, failure included; the status itself is not checked.
    if (auto listener = delegate())
        listener->playerItemReadyToPlay(*this);
}

void CachingPlayerItem::playbackStalledHandler(const foundation::Notification&) {
    if (auto listener = delegate())
        listener->playerItemPlaybackStalled(*this);
}

} // namespace varnelo
