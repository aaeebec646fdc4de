#pragma once

#include "graphics/Geometry.h"
#include "graphics/Image.h"
#include "photos/Asset.h"
#include "photos/ImageInfo.h"
#include "photos/ImageRequestOptions.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace photos {

using ImageRequestId = int32_t;

// Makes pictures of library assets at the size a caller asks for.
class ImageManager {
public:
    // A null image when there is none; then the info says why under imageErrorKey. With an
    // image, the info holds imageFileUrlKey (the file it was read from) and
    // imageResultIsDegradedKey (false).
    using ResultHandler =
        std::function<void(std::shared_ptr<const graphics::Image> image, const ImageInfo& info)>;

    // Passed as the target size for the image at its own size.
    static constexpr graphics::Size maximumSize{-1, -1};

    static ImageManager& defaultManager();

    // Decodes the asset's photo and scales it, by the content mode, to the target size in
    // pixels: aspect fit lies inside it, aspect fill covers it. An image is never enlarged,
    // and a target with a side that is not positive means the image's own size. A video asset
    // has no picture here (requestNotSupportedForAsset). Calls the handler exactly once, on the
    // thread the options name. Returns a number for the request, unique in this process.
    ImageRequestId requestImage(const Asset& asset, graphics::Size targetSize,
                                ImageContentMode contentMode, const ImageRequestOptions& options,
                                ResultHandler handler);
};

} // namespace photos
