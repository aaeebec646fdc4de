#pragma once

#include "Varnelo/media/CachingPlayerItem.h"
#include "media/AssetResourceLoader.h"
#include "net/URLResponse.h"
#include "net/URLSession.h"
#include "net/URLSessionDataDelegate.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace varnelo {

// Downloads a caching player item's media and answers the player's loading requests from the
// bytes received so far. The loading requests arrive on the main queue, the download's events
// on the URL session's own queue; one lock serialises the state both sides share.
class CachingPlayerItem::ResourceLoaderDelegate final
    : public media::AssetResourceLoaderDelegate,
      public net::URLSessionDataDelegate,
      public std::enable_shared_from_this<ResourceLoaderDelegate> {
public:
    ResourceLoaderDelegate() = default;
    ~ResourceLoaderDelegate() override;

    void setOwner(std::weak_ptr<CachingPlayerItem> owner);
    // Does nothing once a download has started.
    void startDownloadIfNeeded(const foundation::Url& url);
    // Ends the download for good; the session lets go of this delegate.
    void invalidate();

    // The player's side, on the main queue.
    bool shouldWaitForLoadingOfRequestedResource(
        media::AssetResourceLoader& loader,
        std::shared_ptr<media::LoadingRequest> loadingRequest) override;
    void didCancelLoadingRequest(media::AssetResourceLoader& loader,
                                 std::shared_ptr<media::LoadingRequest> loadingRequest) override;

    // The download's side, on the session's queue.
    void didReceiveResponse(net::URLSession& session, net::URLSessionDataTask& task,
                            const net::URLResponse& response,
                            DispositionHandler completion) override;
    void didReceiveData(net::URLSession& session, net::URLSessionDataTask& task,
                        std::span<const uint8_t> data) override;
    void didCompleteWithError(net::URLSession& session, net::URLSessionDataTask& task,
                              const std::optional<foundation::Error>& error) override;

private:
    // These run with mutex_ held.
    void startDownload(const foundation::Url& url);
    void answerPendingRequests();
    void supplyContentInformation(media::ContentInformationRequest* request) const;
    [[nodiscard]] bool supplyData(media::DataRequest& request) const;
    void finishPendingRequests(const std::optional<foundation::Error>& error);

    // Reports to the owner's delegate, if both are still there; called without the lock.
    void report(const std::function<void(CachingPlayerItem&, CachingPlayerItemDelegate&)>& event);

    mutable std::mutex mutex_;
    // Guarded by mutex_.
    std::shared_ptr<net::URLSession> session_;
    std::shared_ptr<net::URLSessionDataTask> task_;
    std::optional<std::vector<uint8_t>> mediaData_;
    std::optional<net::URLResponse> response_;
    std::vector<std::shared_ptr<media::LoadingRequest>> pendingRequests_;
    std::weak_ptr<CachingPlayerItem> owner_;
    // Set once the download has failed: every pending and later request ends with it.
    std::optional<foundation::Error> failure_;
    // Set once the whole body has arrived: every later request is answered and finished at once.
    bool downloadEnded_ = false;
};

} // namespace varnelo
