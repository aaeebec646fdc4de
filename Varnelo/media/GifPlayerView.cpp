#include "Varnelo/media/GifPlayerView.h"

#include "Varnelo/media/CacheManager.h"
#include "dispatch/Queue.h"
#include "foundation/Console.h"
#include "foundation/NotificationCenter.h"
#include "media/PlayerItem.h"
#include "ui/WeakSelf.h"

#include <cassert>
#include <string>

namespace varnelo {
namespace {

// The address of the item's original MP4, if the item names one.
std::optional<std::string> originalMp4(const Content& content) {
    return renditionField(content, &Gif::original, &FixedHeight::mp4);
}

// Addresses from the service's JSON are streamed only over http or https, never read as a
// file or through any other scheme.
std::optional<foundation::Url> streamableAddress(const std::string& text) {
    auto url = foundation::Url::parse(text);
    if (!url || !url->isHttpOrHttps())
        return std::nullopt;
    return url;
}

} // namespace

std::shared_ptr<GifPlayerView> GifPlayerView::make(const graphics::Rect& frame) {
    auto view = std::make_shared<GifPlayerView>(Key{}, frame);
    view->setupPlayer();
    return view;
}

GifPlayerView::GifPlayerView(Key, const graphics::Rect& frame) : View(frame) {}

void GifPlayerView::setObserver(foundation::Observation observer) {
    assert(dispatch::isMainThread());
    observer_ = std::move(observer);
}

void GifPlayerView::setAspect(std::optional<media::VideoGravity> aspect) {
    assert(dispatch::isMainThread());
    aspect_ = aspect;
}

void GifPlayerView::setDelegate(std::weak_ptr<GifPlayerViewDelegate> delegate) {
    assert(dispatch::isMainThread());
    delegate_ = std::move(delegate);
}

GifPlayerView::~GifPlayerView() {
    foundation::print("im gone ");
    player_->replaceCurrentItem(nullptr);
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void GifPlayerView::setupPlayer() {
    player_->setActionAtItemEnd(media::ActionAtItemEnd::none);
    player_->setVolume(0);
    layer()->addSublayer(avLayer_);
    avLayer_->setPlayer(player_);
    avLayer_->setFrame(bounds());
    avLayer_->setVideoGravity(media::VideoGravity::resizeAspect);
    // Owners empty the player directly (a reused cell), not through this view.
    currentItemObservation_ = player_->observeCurrentItem(
        foundation::ObservingOptions::newValue,
        [this](const foundation::ObservedChange<std::shared_ptr<media::PlayerItem>>& change) {
            currentItemDidChange(change.newValue.value_or(nullptr));
        });
}

void GifPlayerView::currentItemDidChange(const std::shared_ptr<media::PlayerItem>& item) {
    if (!item)
        ++playGeneration_;
}

void GifPlayerView::play(const Content& content, std::function<void()> completion) {
    assert(dispatch::isMainThread());
    // Even a call that plays nothing outdates the answers still on their way.
    const auto generation = ++playGeneration_;
    auto remoteUrl = originalMp4(content);
    if (!remoteUrl)
        return;
    const std::string prefix = content.id.value_or("");
    // The completion may hold a screen: it moves on with the answer at each step, so once the
    // answer is posted to the main queue no background task holds it, and its last reference
    // never drops there (the cache answers a present file on this queue).
    dispatch::Queue::global(dispatch::QualityOfService::userInteractive)
        .async([weak = ui::weakSelf(this), prefix, remoteUrl = *remoteUrl, generation,
                completion = std::move(completion)]() mutable {
            CacheManager::shared().loadFile(
                prefix, remoteUrl,
                [weak, remoteUrl, generation,
                 completion = std::move(completion)](Result<foundation::Url> result) mutable {
                    dispatch::Queue::main().async([weak, remoteUrl, generation,
                                                   completion = std::move(completion),
                                                   result = std::move(result)] {
                        assert(dispatch::isMainThread());
                        auto self = weak.lock();
                        if (!self || generation != self->playGeneration_)
                            return;
                        self->playCachedResult(result, remoteUrl, completion);
                    });
                });
        });
}

void GifPlayerView::playCachedResult(const Result<foundation::Url>& result,
                                     const std::string& remoteUrl,
                                     const std::function<void()>& completion) {
    if (result.isSuccess()) {
        play(result.value());
    } else {
        auto streamed = streamableAddress(remoteUrl);
        if (!streamed)
            return;
        play(*streamed);
    }
    if (completion)
        completion();
}

void GifPlayerView::play(const foundation::Url& url) {
    assert(dispatch::isMainThread());
    ++playGeneration_;
    avLayer_->setFrame(bounds());
    auto item = media::PlayerItem::make(url);
    player_->replaceCurrentItem(item);

    auto& center = foundation::NotificationCenter::defaultCenter();
    const std::string endName(media::PlayerItem::didPlayToEndTimeNotification);
    // Only the current item can reach its end, so the earlier registration is dropped rather
    // than left to match whatever item is made later at the same address.
    center.removeObserver(this, endName);
    center.addObserver(ui::weakSelf(this).lock(), &GifPlayerView::itemDidPlayToEnd, endName,
                       static_cast<const media::PlayerItem*>(item.get()));

    observer_ = avLayer_->observeReadyForDisplay(
        foundation::ObservingOptions::newValue,
        [weak = ui::weakSelf(this)](const foundation::ObservedChange<bool>& change) {
            if (auto self = weak.lock())
                self->readinessDidChange(change.newValue.value_or(false));
        });
}

void GifPlayerView::readinessDidChange(bool isReady) {
    if (!isReady)
        return;
    dispatch::Queue::main().async([weak = ui::weakSelf(this)] {
        assert(dispatch::isMainThread());
        auto self = weak.lock();
        if (!self)
            return;
        self->player_->play();
        if (auto listener = self->delegate_.lock())
            listener->playerViewDidStartPlaying(*self);
    });
}

void GifPlayerView::itemDidPlayToEnd(const foundation::Notification&) {
    videoDidFinish();
}

void GifPlayerView::videoDidFinish() {
    player_->seek(0);
    player_->play();
}

} // namespace varnelo
