/*
 * Answers the player's loading requests from a single download held in memory. The session
 * callbacks fill mediaData_ and set response_, failure_ or downloadEnded_, while the main-queue
 * loader callbacks queue requests in pendingRequests_. After each change, answerPendingRequests
 * sends every pending request the bytes it can and finishes those fully covered. mutex_ guards all
 * of this state. report locks the owner under mutex_ but calls the item's delegate outside it.
 */
#include "Varnelo/media/CachingPlayerItemResourceLoaderDelegate.h"

#include "dispatch/Queue.h"
#include "media/LoadingRequest.h"
#include "net/Response.h"
#include "net/URLSessionDataTask.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace varnelo {
namespace {

foundation::Error statusError(int status) {
    // The error uses domain net::statusErrorDomain and the status as its code; for example, 404
    // gives "HTTP status 404".
    return {net::statusErrorDomain, status, "HTTP status " + std::to_string(status)};
}

} // namespace

CachingPlayerItem::ResourceLoaderDelegate::~ResourceLoaderDelegate() {
    // Cancelling the session here stops it from calling back into a delegate that is going away.
    invalidate();
}

void CachingPlayerItem::ResourceLoaderDelegate::setOwner(std::weak_ptr<CachingPlayerItem> owner) {
    std::lock_guard lock(mutex_);
    owner_ = std::move(owner);
}

void CachingPlayerItem::ResourceLoaderDelegate::startDownloadIfNeeded(const foundation::Url& url) {
    std::lock_guard lock(mutex_);
    // A non-null session_ means a download has started, and it is never reset. Taking the lock
    // means concurrent callers start at most one download, and a failed download is not restarted.
    if (!session_)
        startDownload(url);
}

void CachingPlayerItem::ResourceLoaderDelegate::invalidate() {
    std::shared_ptr<net::URLSession> session;
    {
        std::lock_guard lock(mutex_);
        // The session is copied under the lock so the cancel call can run after the lock is
        // released.
        session = session_;
    }
    // Outside the lock: the session lets go of this delegate here.
    if (session)
        session->invalidateAndCancel();
}

void CachingPlayerItem::ResourceLoaderDelegate::startDownload(const foundation::Url& url) {
    auto configuration = net::URLSessionConfiguration::defaultConfiguration();
    // Both caches are bypassed, so the whole body comes from the server.
    configuration.requestCachePolicy =
        net::URLSessionConfiguration::RequestCachePolicy::reloadIgnoringLocalAndRemoteCacheData;
    // The session makes its own serial delegate queue. Its task refuses every scheme but http
    // and https, which then fails the download like any transport error.
    session_ = net::URLSession::make(configuration, shared_from_this());
    // startDownload must be called with mutex_ held; both of its callers take the lock first.
    task_ = session_->dataTask(url.absoluteString());
    task_->resume();
}

bool CachingPlayerItem::ResourceLoaderDelegate::shouldWaitForLoadingOfRequestedResource(
    media::AssetResourceLoader&, std::shared_ptr<media::LoadingRequest> loadingRequest) {
    assert(dispatch::isMainThread());
    std::lock_guard lock(mutex_);
    // After a failure, every new read fails at once with the same error instead of waiting.
    if (failure_) {
        loadingRequest->finishLoading(*failure_);
        return true;
    }
    if (!session_) {
        // If download() was never called, the player's first read starts the download. If the
        // owner is gone, no download starts and the request waits.
        if (auto owner = owner_.lock())
            startDownload(owner->url());
    }
    pendingRequests_.push_back(std::move(loadingRequest));
    // The new request is served at once from whatever has already arrived.
    answerPendingRequests();
    // After the end nothing more comes that it could wait for.
    if (downloadEnded_)
        finishPendingRequests(std::nullopt);
    return true;
}

void CachingPlayerItem::ResourceLoaderDelegate::didCancelLoadingRequest(
    media::AssetResourceLoader&, std::shared_ptr<media::LoadingRequest> loadingRequest) {
    assert(dispatch::isMainThread());
    std::lock_guard lock(mutex_);
    // A cancelled request is found by pointer equality and dropped, so later data is never sent to
    // it.
    std::erase(pendingRequests_, loadingRequest);
}

void CachingPlayerItem::ResourceLoaderDelegate::didReceiveResponse(net::URLSession&,
                                                                   net::URLSessionDataTask&,
                                                                   const net::URLResponse& response,
                                                                   DispositionHandler completion) {
    if (!response.isSuccess()) {
        // An error page is not the media: serving it would only fail later, less clearly.
        completion(ResponseDisposition::cancel);
        // completion(cancel) runs first; the status error is built afterwards from
        // response.statusCode.
        const auto error = statusError(response.statusCode);
        {
            std::lock_guard lock(mutex_);
            // failure_ is set under the lock, so reads arriving later fail at once and
            // didCompleteWithError ignores the cancellation that follows.
            failure_ = error;
            finishPendingRequests(error);
        }
        // report is called after the lock is released, because report takes mutex_ itself and
        // std::mutex is not recursive.
        report([&](CachingPlayerItem& item, CachingPlayerItemDelegate& delegate) {
            delegate.playerItemDownloadingFailedWith(item, error);
        });
        return;
    }
    completion(ResponseDisposition::allow);
    std::lock_guard lock(mutex_);
    // Until this buffer exists, didReceiveData drops incoming chunks and supplyData answers
    // nothing.
    mediaData_.emplace();
    response_ = response;
    answerPendingRequests();
}

void CachingPlayerItem::ResourceLoaderDelegate::didReceiveData(net::URLSession&,
                                                               net::URLSessionDataTask& task,
                                                               std::span<const uint8_t> data) {
    int64_t received = 0;
    {
        std::lock_guard lock(mutex_);
        if (!mediaData_)
            return;
        mediaData_->insert(mediaData_->end(), data.begin(), data.end());
        // received is the running total of bytes so far, not the size of this chunk.
        received = static_cast<int64_t>(mediaData_->size());
        answerPendingRequests();
    }
    // The expected size is read outside the lock; the header says it is negative when the server
    // did not give a size.
    const int64_t expected = task.countOfBytesExpectedToReceive();
    report([&](CachingPlayerItem& item, CachingPlayerItemDelegate& delegate) {
        delegate.playerItemDidDownloadBytesSoFar(item, received, expected);
    });
}

void CachingPlayerItem::ResourceLoaderDelegate::didCompleteWithError(
    net::URLSession&, net::URLSessionDataTask&, const std::optional<foundation::Error>& error) {
    std::vector<uint8_t> data;
    {
        std::lock_guard lock(mutex_);
        // A refused status has been reported already; its cancellation is no news.
        if (failure_)
            return;
        if (error) {
            failure_ = error;
            finishPendingRequests(error);
        } else {
            // downloadEnded_ makes reads that arrive later finish straight after they are served.
            downloadEnded_ = true;
            answerPendingRequests();
            // Nothing more will come: a read past the end gets what there is.
            finishPendingRequests(std::nullopt);
            if (mediaData_)
                data = *mediaData_;
        }
    }
    if (error) {
        report([&](CachingPlayerItem& item, CachingPlayerItemDelegate& delegate) {
            delegate.playerItemDownloadingFailedWith(item, *error);
        });
        return;
    }
    report([&](CachingPlayerItem& item, CachingPlayerItemDelegate& delegate) {
        delegate.playerItemDidFinishDownloadingData(item, data);
    });
}

void CachingPlayerItem::ResourceLoaderDelegate::answerPendingRequests() {
    // Finished requests are collected first and erased after the loop, because erasing inside the
    // range-for would invalidate its iterators.
    std::vector<std::shared_ptr<media::LoadingRequest>> finished;
    for (const auto& request : pendingRequests_) {
        supplyContentInformation(request->contentInformationRequest());
        if (supplyData(*request->dataRequest())) {
            request->finishLoading();
            finished.push_back(request);
        }
    }
    std::erase_if(pendingRequests_, [&](const auto& request) {
        return std::find(finished.begin(), finished.end(), request) != finished.end();
    });
}

void CachingPlayerItem::ResourceLoaderDelegate::supplyContentInformation(
    media::ContentInformationRequest* request) const {
    // No content information is sent until an accepted response is known.
    if (!request || !response_)
        return;
    request->setContentType(response_->mimeType);
    request->setContentLength(response_->expectedContentLength);
    request->setByteRangeAccessSupported(true);
}

bool CachingPlayerItem::ResourceLoaderDelegate::supplyData(media::DataRequest& request) const {
    // Example: requestedOffset 100, requestedLength 50 (end 150), currentOffset 120, 130 bytes
    // available. It sends bytes 120 to 129 and returns false; once 150 or more bytes are
    // available, it sends the rest and returns true.
    if (!mediaData_)
        return false;
    const auto available = static_cast<int64_t>(mediaData_->size());
    const int64_t current = request.currentOffset();
    // Nothing new is available past the current offset, so nothing is sent.
    if (current >= available)
        return false;
    const int64_t end = request.requestedOffset() + request.requestedLength();
    const int64_t stop = std::min(available, end);
    request.respond({mediaData_->data() + current, static_cast<size_t>(stop - current)});
    return available >= end;
}

void CachingPlayerItem::ResourceLoaderDelegate::finishPendingRequests(
    const std::optional<foundation::Error>& error) {
    // Finishing without an error also ends a request that was only partly answered; that is how a
    // read past the end gets what there is.
    for (const auto& request : pendingRequests_) {
        if (error)
            request->finishLoading(*error);
        else
            request->finishLoading();
    }
    pendingRequests_.clear();
}

void CachingPlayerItem::ResourceLoaderDelegate::report(
    const std::function<void(CachingPlayerItem&, CachingPlayerItemDelegate&)>& event) {
    std::shared_ptr<CachingPlayerItem> owner;
    {
        std::lock_guard lock(mutex_);
        // The owner is locked under mutex_, but the event runs outside it, so the delegate's code
        // never runs while this object's lock is held.
        owner = owner_.lock();
    }
    if (!owner)
        return;
    if (auto delegate = owner->delegate())
        event(*owner, *delegate);
}

} // namespace varnelo
