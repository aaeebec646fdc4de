/*
 * Drives loading and frame decoding off the main queue. Opening and each render run on the item's
 * serial queue through the shared frame source, and their results hop back to the main queue,
 * where all item state changes. Requests collapse into wantedFrame_, so at most one render is in
 * flight and only the newest pending request is decoded next. Completions gather until a render
 * leaves nothing newer to do.
 */
#include "media/PlayerItem.h"

#include "dispatch/Queue.h"
#include "foundation/NotificationCenter.h"
#include "media/internal/ItemFrameSource.h"

#include <cassert>
#include <string>

namespace media {

std::shared_ptr<PlayerItem> PlayerItem::make(foundation::Url url) {
    return make(URLAsset::make(std::move(url)));
}

std::shared_ptr<PlayerItem> PlayerItem::make(std::shared_ptr<URLAsset> asset) {
    return std::make_shared<PlayerItem>(Key{}, std::move(asset));
}

PlayerItem::PlayerItem(Key, std::shared_ptr<URLAsset> asset)
    : asset_(std::move(asset)), queue_(dispatch::Queue::makeSerial("media.player-item")),
      source_(std::make_shared<detail::ItemFrameSource>(asset_)) {}

// Queued blocks capture the source itself and can outlive the item, so it is told to stop here.
PlayerItem::~PlayerItem() {
    source_->stop();
}

foundation::Observation PlayerItem::observeStatus(foundation::ObservingOptions options,
                                                  StatusCallback callback) {
    return status_.observe(options, std::move(callback));
}

void PlayerItem::startLoading() {
    assert(dispatch::isMainThread());
    if (loadingStarted_)
        return;
    loadingStarted_ = true;
    // Blocks hold the item weakly, so a result that arrives after the item is gone is dropped.
    queue_->async([source = source_, weak = weak_from_this()] {
        auto result = source->open();
        dispatch::Queue::main().async([weak, result = std::move(result)] {
            if (auto self = weak.lock())
                self->finishLoading(result);
        });
    });
}

void PlayerItem::finishLoading(const foundation::Expected<double>& result) {
    if (!result) {
        error_ = result.error();
        // On failure, pending completions are discarded without being called, and later requests
        // return at once.
        frameCompletions_.clear();
        wantedFrame_.reset();
        status_.set(Status::failed);
        return;
    }
    duration_ = result.value();
    status_.set(Status::readyToPlay);
    if (wantedFrame_ && !rendering_)
        renderWantedFrame();
}

void PlayerItem::requestFrame(const FrameRequest& request, std::function<void()> completion) {
    assert(dispatch::isMainThread());
    if (status() == Status::failed)
        return;
    // A request equal to the last finished picture, while nothing renders, returns without storing
    // its completion.
    if (!rendering_ && madeFrame_ == request)
        return;
    if (completion)
        frameCompletions_.push_back(std::move(completion));
    wantedFrame_ = request;
    if (status() == Status::readyToPlay && !rendering_)
        renderWantedFrame();
}

void PlayerItem::renderWantedFrame() {
    rendering_ = true;
    const FrameRequest request = *wantedFrame_;
    wantedFrame_.reset();
    queue_->async([source = source_, weak = weak_from_this(), request] {
        auto result = source->render(request);
        dispatch::Queue::main().async([weak, request, result = std::move(result)] {
            if (auto self = weak.lock())
                self->finishRendering(request, result);
        });
    });
}

void PlayerItem::finishRendering(const FrameRequest& request,
                                 const foundation::Expected<VideoFrame>& result) {
    rendering_ = false;
    if (result) {
        frame_ = result.value();
        madeFrame_ = request;
        stalled_ = false;
    } else if (!stalled_) {
        // The stalled notification fires once per run of failures; a successful render re-arms it.
        stalled_ = true;
        postNotification(playbackStalledNotification);
    }
    // A newer request that arrived during the render is decoded next while completions keep
    // waiting. One equal to the picture just made needs no new render.
    if (wantedFrame_ && *wantedFrame_ != madeFrame_) {
        renderWantedFrame();
        return;
    }
    wantedFrame_.reset();
    // Completions are moved out before they run, so one that requests another frame adds to a
    // fresh list.
    auto completions = std::move(frameCompletions_);
    frameCompletions_.clear();
    for (auto& completion : completions)
        completion();
}

void PlayerItem::postNotification(std::string_view name) {
    foundation::NotificationCenter::defaultCenter().post(std::string(name), this);
}

} // namespace media
