/*
 * Routes loading requests to a weakly held delegate on the delegate's own queue, and finishes a
 * request with a media error when no delegate takes it. The delegate and its queue are set
 * together under one mutex. submit and cancel copy the queue out under the lock and post a block
 * to it. Each block re-reads the delegate, so a delegate that was replaced or destroyed in the
 * meantime is seen.
 */
#include "media/AssetResourceLoader.h"

#include "media/MediaError.h"

namespace media {

// By default cancellations are ignored.
void AssetResourceLoaderDelegate::didCancelLoadingRequest(AssetResourceLoader&,
                                                          std::shared_ptr<LoadingRequest>) {}

std::shared_ptr<AssetResourceLoader> AssetResourceLoader::make() {
    return std::make_shared<AssetResourceLoader>(Key{});
}

void AssetResourceLoader::setDelegate(std::weak_ptr<AssetResourceLoaderDelegate> delegate,
                                      dispatch::Queue& queue) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
    queue_ = queue.shared_from_this();
}

std::shared_ptr<AssetResourceLoaderDelegate> AssetResourceLoader::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void AssetResourceLoader::submit(std::shared_ptr<LoadingRequest> request) {
    std::shared_ptr<dispatch::Queue> queue;
    {
        std::lock_guard lock(mutex_);
        // Copied under the lock so that posting and failing the request happen without holding the
        // mutex.
        queue = queue_;
    }
    if (!queue) {
        request->finishLoading(mediaError("no resource loader delegate answers " + request->url()));
        return;
    }
    // Capturing self keeps the loader alive until the block runs.
    queue->async([self = shared_from_this(), request] {
        auto delegate = self->delegate();
        if (!delegate) {
            request->finishLoading(mediaError("the resource loader delegate is gone"));
            return;
        }
        if (!delegate->shouldWaitForLoadingOfRequestedResource(*self, request))
            request->finishLoading(mediaError("the resource loader delegate declined the request"));
    });
}

void AssetResourceLoader::cancel(std::shared_ptr<LoadingRequest> request) {
    std::shared_ptr<dispatch::Queue> queue;
    {
        std::lock_guard lock(mutex_);
        queue = queue_;
    }
    // Without a queue no delegate was ever handed the request, so there is no one to tell.
    if (!queue)
        return;
    queue->async([self = shared_from_this(), request] {
        if (auto delegate = self->delegate())
            delegate->didCancelLoadingRequest(*self, request);
    });
}

} // namespace media
