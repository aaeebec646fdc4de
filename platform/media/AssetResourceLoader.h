#pragma once

#include "dispatch/Queue.h"
#include "media/LoadingRequest.h"

#include <memory>
#include <mutex>

namespace media {

class AssetResourceLoader;

// Answers the player's reads of an address whose scheme the player cannot load itself. Called
// on the queue given with the delegate.
class AssetResourceLoaderDelegate {
public:
    virtual ~AssetResourceLoaderDelegate() = default;

    // True when the delegate will answer the request (now or later) and finish it; false fails
    // the read at once.
    virtual bool
    shouldWaitForLoadingOfRequestedResource(AssetResourceLoader& loader,
                                            std::shared_ptr<LoadingRequest> loadingRequest) = 0;
    // The player no longer needs the request (it moved elsewhere or the item went away).
    virtual void didCancelLoadingRequest(AssetResourceLoader& loader,
                                         std::shared_ptr<LoadingRequest> loadingRequest);
};

// Each URL asset has one. The delegate is held weakly; it may be set or changed at any time.
class AssetResourceLoader : public std::enable_shared_from_this<AssetResourceLoader> {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<AssetResourceLoader> make();
    explicit AssetResourceLoader(Key) {}

    void setDelegate(std::weak_ptr<AssetResourceLoaderDelegate> delegate, dispatch::Queue& queue);
    [[nodiscard]] std::shared_ptr<AssetResourceLoaderDelegate> delegate() const;
    [[nodiscard]] bool hasDelegate() const { return delegate() != nullptr; }

    // Hands the request to the delegate on its queue. A missing delegate, or one that does not
    // take the request, finishes it with an error.
    void submit(std::shared_ptr<LoadingRequest> request);
    // Tells the delegate, on its queue, that the request is no longer needed.
    void cancel(std::shared_ptr<LoadingRequest> request);

private:
    mutable std::mutex mutex_;
    // Guarded by mutex_.
    std::weak_ptr<AssetResourceLoaderDelegate> delegate_;
    std::shared_ptr<dispatch::Queue> queue_;
};

} // namespace media
