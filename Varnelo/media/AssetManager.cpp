/*
 * Turns photo-library identifiers into a picture and the address of the file it came from.
 * fetchImage looks the assets up on the caller's thread. It then moves to the background global
 * queue, holding the manager only weakly, and hands the first asset to requestImage. requestImage
 * asks the image manager synchronously and keeps only the answer's file-address entry before
 * calling the completion. Nothing is shared between requests.
 */
#include "Varnelo/media/AssetManager.h"

#include "dispatch/Queue.h"
#include "foundation/Console.h"
#include "photos/ImageInfo.h"
#include "photos/ImageManager.h"

namespace varnelo {

AssetManager& AssetManager::shared() {
    // The singleton is owned by a shared_ptr so that weak_from_this() in fetchImage yields a
    // pointer that can be locked. A function-local static is initialised once, even when several
    // threads call first.
    static const std::shared_ptr<AssetManager> instance(new AssetManager());
    return *instance;
}

void AssetManager::fetchImage(const std::vector<std::string>& localIdentifiers,
                              graphics::Size targetSize, Completion completion) {
    const photos::FetchOptions options;
    photos::FetchResult assets = photos::Asset::fetchAssets(localIdentifiers, options);
    dispatch::Queue::global(dispatch::QualityOfService::background)
        .async([weak = weak_from_this(), assets = std::move(assets), targetSize,
                completion = std::move(completion)] {
            // If the manager is gone or no identifier matched an asset, the request ends here
            // without calling the completion.
            auto self = weak.lock();
            if (!self || assets.empty())
                return;
            // Only the first asset is used; any others found are ignored.
            self->requestImage(assets.front(),
                               photos::ImageRequestOptionsDeliveryMode::highQualityFormat,
                               targetSize, completion);
        });
}

void AssetManager::requestImage(const photos::Asset& asset,
                                photos::ImageRequestOptionsDeliveryMode deliveryMode,
                                graphics::Size targetSize, const Completion& completion) {
    photos::ImageRequestOptions options;
    options.synchronous = true;
    options.deliveryMode = deliveryMode;
    options.resizeMode = photos::ImageRequestOptionsResizeMode::fast;
    options.networkAccessAllowed = true;
    options.version = photos::ImageRequestOptionsVersion::original;
    photos::ImageManager::defaultManager().requestImage(
        asset, targetSize, photos::ImageContentMode::aspectFit, options,
        [&completion](std::shared_ptr<const graphics::Image> image, const photos::ImageInfo& info) {
            if (!image)
                return;
            // Only the file-address entry is copied, so the printed description shows just that.
            // When the info lacks it, kept stays empty and the completion is skipped after
            // printing.
            photos::ImageInfo kept;
            if (auto found = info.find(photos::imageFileUrlKey); found != info.end())
                kept.insert(*found);
            foundation::print(photos::description(kept));
            if (kept.empty())
                return;
            // The entry's value is a variant; anything but a Url, or a Url that is not a file
            // address, drops the result.
            const auto* url = std::get_if<foundation::Url>(&kept.begin()->second);
            if (!url || !url->isFileUrl() || !completion)
                return;
            completion(std::move(image), *url);
        });
}

} // namespace varnelo
