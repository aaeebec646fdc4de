/*
 * Builds an asset's image by decoding the photo resource and scaling it when the computed pixel
 * size differs. The work runs either on the caller's thread or on a global queue, and the handler
 * then runs on the main queue. Failures travel as a null image with the error stored under
 * imageErrorKey in the info.
 */
#include "photos/ImageManager.h"

#include "dispatch/Queue.h"
#include "imageio/ImageDecoder.h"
#include "imageio/ImageScaling.h"
#include "photos/PhotosError.h"

#include <atomic>

namespace photos {
namespace {

struct Result {
    std::shared_ptr<const graphics::Image> image;
    ImageInfo info;
};

// The info holds only the error key, with no file URL and no degraded flag.
Result failure(foundation::Error error) {
    return {nullptr, {{imageErrorKey, std::move(error)}}};
}

// With resize mode none the source size is returned unchanged. Otherwise aspectFill and aspectFit
// pick the matching helper, and fast and exact are treated alike.
imageio::PixelSize targetPixelSize(const graphics::Image& image, graphics::Size target,
                                   ImageContentMode contentMode,
                                   ImageRequestOptionsResizeMode resizeMode) {
    const imageio::PixelSize source{image.pixelWidth(), image.pixelHeight()};
    if (resizeMode == ImageRequestOptionsResizeMode::none)
        return source;
    return contentMode == ImageContentMode::aspectFill ? imageio::aspectFillSize(source, target)
                                                       : imageio::aspectFitSize(source, target);
}

Result makeImage(const Asset& asset, graphics::Size target, ImageContentMode contentMode,
                 ImageRequestOptionsResizeMode resizeMode) {
    // A video-only asset has no photo resource and ends here.
    const AssetResource* photo = asset.resource(AssetResourceType::photo);
    if (!photo)
        return failure(makeError(ErrorCode::requestNotSupportedForAsset,
                                 "the asset " + asset.localIdentifier + " has no photo"));
    auto decoded = imageio::decodeImageFile(photo->file);
    if (!decoded)
        return failure(decoded.error());
    std::shared_ptr<const graphics::Image> image = *decoded;
    const imageio::PixelSize size = targetPixelSize(*image, target, contentMode, resizeMode);
    // Scaling runs only when the size changes, so the decoded image is passed on as is otherwise.
    if (size.width != image->pixelWidth() || size.height != image->pixelHeight()) {
        auto scaled = imageio::resizeImage(*image, size);
        if (!scaled)
            return failure(scaled.error());
        image = *scaled;
    }
    return {image,
            {{imageFileUrlKey, foundation::Url::fileUrl(photo->file)},
             {imageResultIsDegradedKey, false}}};
}

} // namespace

ImageManager& ImageManager::defaultManager() {
    static ImageManager manager;
    return manager;
}

ImageRequestId ImageManager::requestImage(const Asset& asset, graphics::Size targetSize,
                                          ImageContentMode contentMode,
                                          const ImageRequestOptions& options,
                                          ResultHandler handler) {
    // One counter is shared by every thread and request, so ids start at 1 and are unique within
    // the process.
    static std::atomic<ImageRequestId> lastId{0};
    const ImageRequestId id = ++lastId;
    // The handler runs before the function returns, and the result is moved into it.
    if (options.synchronous) {
        Result result = makeImage(asset, targetSize, contentMode, options.resizeMode);
        if (handler)
            handler(std::move(result.image), result.info);
        return id;
    }
    // The handler moves on with the answer, so no copy of it, and of the screen it may hold, is
    // left to die on the worker.
    dispatch::Queue::global(dispatch::QualityOfService::userInitiated)
        .async([asset, targetSize, contentMode, resizeMode = options.resizeMode,
                handler = std::move(handler)]() mutable {
            // Wrapping the result in a shared_ptr lets the main-queue block capture a pointer copy
            // instead of copying the image info.
            auto result =
                std::make_shared<Result>(makeImage(asset, targetSize, contentMode, resizeMode));
            dispatch::Queue::main().async([result, handler = std::move(handler)] {
                if (handler)
                    handler(result->image, result->info);
            });
        });
    return id;
}

} // namespace photos
