#pragma once

#include "foundation/Error.h"
#include "foundation/Url.h"
#include "media/AssetResourceLoader.h"
#include "media/AssetTrack.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace media {

namespace detail {
class MediaInput;
}

// A piece of media at an address: a "file:" address, an "http:"/"https:" one, or an address
// of any other scheme whose bytes the resource loader's delegate provides. Its properties are
// unknown until loaded, which happens off the main queue, either through
// loadValuesAsynchronously or when a player item made from it opens it. Safe to use from any
// thread.
class URLAsset : public std::enable_shared_from_this<URLAsset> {
    struct Key {
        explicit Key() = default;
    };

public:
    enum class LoadStatus { unknown, loading, loaded, failed };

    static std::shared_ptr<URLAsset> make(foundation::Url url);
    URLAsset(Key, foundation::Url url);

    [[nodiscard]] const foundation::Url& url() const { return url_; }
    // Set its delegate before the asset is loaded or played.
    [[nodiscard]] AssetResourceLoader& resourceLoader() const { return *resourceLoader_; }

    // Reads the asset's properties on a background queue, then runs the completion on the main
    // queue; at once (still through the main queue) when they are known already.
    void loadValuesAsynchronously(std::function<void()> completion);
    [[nodiscard]] LoadStatus loadStatus() const;
    // Why loading failed; empty unless the status is failed.
    [[nodiscard]] std::optional<foundation::Error> error() const;

    // Seconds; 0 until loaded.
    [[nodiscard]] double duration() const;
    // Empty until loaded.
    [[nodiscard]] std::vector<AssetTrack> tracks() const;
    [[nodiscard]] std::vector<AssetTrack> tracks(MediaType mediaType) const;

    // For player items, on their own queue: the properties of an input they opened, or the
    // reason they could not open it.
    void recordProperties(const detail::MediaInput& input);
    void recordFailure(const foundation::Error& error);

private:
    void loadNow();

    const foundation::Url url_;
    const std::shared_ptr<AssetResourceLoader> resourceLoader_;
    // Never raised: a load the asset started itself runs to its end.
    const std::shared_ptr<std::atomic<bool>> neverStop_ = std::make_shared<std::atomic<bool>>();

    mutable std::mutex mutex_;
    // Guarded by mutex_.
    LoadStatus status_ = LoadStatus::unknown;
    std::optional<foundation::Error> error_;
    double duration_ = 0;
    std::vector<AssetTrack> tracks_;
};

} // namespace media
