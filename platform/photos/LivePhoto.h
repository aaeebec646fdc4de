#pragma once

#include "foundation/Url.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"
#include "photos/ImageRequestOptions.h"
#include "photos/LivePhotoInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace photos {

using LivePhotoRequestId = int32_t;

// A Live Photo ready to show: its still and the movie paired with it by one asset identifier.
class LivePhoto {
    struct Key {
        explicit Key() = default;
    };

public:
    // The Live Photo, or null when there is none; then the info says why under
    // livePhotoInfoErrorKey. Every answer holds livePhotoInfoIsDegradedKey.
    using ResultHandler =
        std::function<void(std::shared_ptr<const LivePhoto> livePhoto, const LivePhotoInfo& info)>;

    // Makes a Live Photo from its two local files, in either order: a JPEG whose maker note
    // carries an asset identifier and a QuickTime or MPEG-4 movie whose content identifier is
    // the same. The still is scaled by the content mode to the target size in pixels, never
    // enlarged; a target with a side that is not positive means the still's own size.
    // Answers on the main queue: for a valid pair first a degraded answer (the placeholder
    // image when one is given, else a small version of the still), then the final one;
    // otherwise only a final answer without a Live Photo (invalidResource, or missingResource
    // for a file that is not there). Returns at once, with a number unique in this process.
    static LivePhotoRequestId request(const std::vector<foundation::Url>& resourceFileUrls,
                                      std::shared_ptr<const graphics::Image> placeholderImage,
                                      graphics::Size targetSize, ImageContentMode contentMode,
                                      ResultHandler resultHandler);

    LivePhoto(Key, std::shared_ptr<const graphics::Image> image, graphics::Size size,
              foundation::Url imageFileUrl, foundation::Url videoFileUrl,
              std::string assetIdentifier);

    // The still's size in pixels at the requested target, in degraded answers too.
    [[nodiscard]] graphics::Size size() const { return size_; }
    // The picture to show: the still at size(), or a degraded answer's stand-in.
    [[nodiscard]] const std::shared_ptr<const graphics::Image>& image() const { return image_; }
    [[nodiscard]] const foundation::Url& imageFileUrl() const { return imageFileUrl_; }
    [[nodiscard]] const foundation::Url& videoFileUrl() const { return videoFileUrl_; }
    [[nodiscard]] const std::string& assetIdentifier() const { return assetIdentifier_; }

private:
    struct Answer {
        std::shared_ptr<const LivePhoto> livePhoto;
        LivePhotoInfo info;
    };
    // The answers to a request, in the order they are given.
    [[nodiscard]] static std::vector<Answer>
    answers(const std::vector<foundation::Url>& resourceFileUrls,
            std::shared_ptr<const graphics::Image> placeholderImage, graphics::Size targetSize,
            ImageContentMode contentMode);

    std::shared_ptr<const graphics::Image> image_;
    graphics::Size size_;
    foundation::Url imageFileUrl_;
    foundation::Url videoFileUrl_;
    std::string assetIdentifier_;
};

} // namespace photos
