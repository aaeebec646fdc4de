/*
 * Loads an asset's duration and tracks either on a background queue through
 * loadValuesAsynchronously, or through recordProperties and recordFailure from a player item that
 * opened the input itself. All state sits under mutex_. Once loaded, the asset keeps its first
 * properties for good, while a failed asset can still be turned into a loaded one by a later
 * success.
 */
#include "media/URLAsset.h"

#include "dispatch/Queue.h"
#include "media/internal/MediaInput.h"

#include <algorithm>

namespace media {

std::shared_ptr<URLAsset> URLAsset::make(foundation::Url url) {
    return std::make_shared<URLAsset>(Key{}, std::move(url));
}

URLAsset::URLAsset(Key, foundation::Url url)
    : url_(std::move(url)), resourceLoader_(AssetResourceLoader::make()) {}

void URLAsset::loadValuesAsynchronously(std::function<void()> completion) {
    // The completion moves on to the main queue, so no copy of it, and of the screen it may
    // hold, is left to die on the loading queue.
    auto finish = [completion = std::move(completion)]() mutable {
        if (completion)
            dispatch::Queue::main().async(std::move(completion));
    };
    {
        std::lock_guard lock(mutex_);
        // When the result is already settled, the completion still goes through the main queue, so
        // it never runs inside this call.
        if (status_ == LoadStatus::loaded || status_ == LoadStatus::failed) {
            finish();
            return;
        }
    }
    dispatch::Queue::global(dispatch::QualityOfService::userInitiated)
        .async([self = shared_from_this(), finish = std::move(finish)]() mutable {
            self->loadNow();
            finish();
        });
}

void URLAsset::loadNow() {
    {
        std::lock_guard lock(mutex_);
        // The loading status does not block a second load: two callers can both open the input,
        // and the later recordProperties finds the status loaded and keeps the first result.
        if (status_ == LoadStatus::loaded || status_ == LoadStatus::failed)
            return;
        status_ = LoadStatus::loading;
    }
    // This runs outside the lock because probing the container blocks while the input is read.
    auto input = detail::MediaInput::open(url_, resourceLoader_, neverStop_);
    if (input)
        recordProperties(**input);
    else
        recordFailure(input.error());
}

URLAsset::LoadStatus URLAsset::loadStatus() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::optional<foundation::Error> URLAsset::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

double URLAsset::duration() const {
    std::lock_guard lock(mutex_);
    return duration_;
}

std::vector<AssetTrack> URLAsset::tracks() const {
    std::lock_guard lock(mutex_);
    return tracks_;
}

std::vector<AssetTrack> URLAsset::tracks(MediaType mediaType) const {
    auto all = tracks();
    // Filters a copy taken under the lock, so the lock is not held while erasing.
    std::erase_if(all,
                  [mediaType](const AssetTrack& track) { return track.mediaType != mediaType; });
    return all;
}

void URLAsset::recordProperties(const detail::MediaInput& input) {
    auto duration = input.duration();
    auto tracks = input.tracks();
    std::lock_guard lock(mutex_);
    // A loaded asset keeps its first properties; a failed one becomes loaded and loses its error.
    if (status_ == LoadStatus::loaded)
        return;
    duration_ = duration;
    tracks_ = std::move(tracks);
    error_.reset();
    status_ = LoadStatus::loaded;
}

void URLAsset::recordFailure(const foundation::Error& error) {
    std::lock_guard lock(mutex_);
    // A late failure never undoes a successful load.
    if (status_ == LoadStatus::loaded)
        return;
    error_ = error;
    status_ = LoadStatus::failed;
}

} // namespace media
