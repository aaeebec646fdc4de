#pragma once

#include "Varnelo/media/CachingPlayerItemDelegate.h"
#include "foundation/Notification.h"
#include "foundation/Observation.h"
#include "foundation/Url.h"
#include "media/PlayerItem.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace varnelo {

// A player item that downloads its media itself, in one request, and feeds the player the
// bytes as they arrive, so its owner receives the whole file when the download ends. The
// player is given the address under the scheme "cachingPlayerItemScheme", which it cannot
// load, so each of its reads becomes a loading request that the item's
// ResourceLoaderDelegate answers from the bytes downloaded so far.
//
// Only http and https addresses are downloaded; an answer whose status is not 2xx fails the
// download, and a failed download finishes every pending and later read with its error, so the
// item fails instead of waiting. Made and used on the main queue.
class CachingPlayerItem : public media::PlayerItem {
    struct Key {
        explicit Key() = default;
    };

public:
    class ResourceLoaderDelegate;

    static constexpr const char* cachingPlayerItemScheme = "cachingPlayerItemScheme";

    // `url` must be absolute: an address without a scheme stops the program. With a file
    // extension, the player's address ends in it instead of the original one.
    static std::shared_ptr<CachingPlayerItem>
    make(const foundation::Url& url, const std::optional<std::string>& customFileExtension = {});
    CachingPlayerItem(Key, const foundation::Url& url, const foundation::Url& playerUrl);
    ~CachingPlayerItem() override;

    // The media's real address; the download uses it.
    [[nodiscard]] const foundation::Url& url() const { return url_; }

    // Starts the download now unless it has started; otherwise the player's first read does.
    void download();

    // Held weakly; may be set at any time, from any thread.
    [[nodiscard]] std::shared_ptr<CachingPlayerItemDelegate> delegate() const;
    void setDelegate(std::weak_ptr<CachingPlayerItemDelegate> delegate);

private:
    void statusDidChange();
    void playbackStalledHandler(const foundation::Notification& notification);

    const std::shared_ptr<ResourceLoaderDelegate> resourceLoaderDelegate_;
    const foundation::Url url_;
    foundation::Observation statusObservation_;

    mutable std::mutex mutex_;
    // Guarded by mutex_.
    std::weak_ptr<CachingPlayerItemDelegate> delegate_;
};

} // namespace varnelo
