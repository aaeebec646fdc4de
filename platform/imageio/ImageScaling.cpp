/*
 * Derives aspect-preserving sizes and resamples RGBA images through libav's converter; scaleToFit
 * joins aspectFitSize to resizeImage and returns its input when no work is needed.
 */
#include "imageio/ImageScaling.h"

#include "libav/PixelConversion.h"

#include <algorithm>
#include <cmath>

namespace imageio {

namespace {

// Bounds with a side that is not positive leave the source as it is; a factor above 1 would
// enlarge the image, so it is capped.
PixelSize scaledBy(PixelSize source, graphics::Size bounds, double factor) {
    if (!(bounds.width > 0) || !(bounds.height > 0))
        return source;
    factor = std::min(factor, 1.0);
    const auto side = [factor](int length) {
        // 10000x10 fit into 100x100 makes 10 into 0.1, which rounds to 0 and is raised to 1.
        return std::max(1, static_cast<int>(std::lround(length * factor)));
    };
    return {side(source.width), side(source.height)};
}

} // namespace

PixelSize aspectFitSize(PixelSize source, graphics::Size bounds) {
    // Fit takes the smaller axis ratio, fill the larger: 4000x3000 into 800x800 gives 0.2 and
    // 0.267, so 800x600 or 1067x800.
    return scaledBy(source, bounds,
                    std::min(bounds.width / source.width, bounds.height / source.height));
}

PixelSize aspectFillSize(PixelSize source, graphics::Size bounds) {
    return scaledBy(source, bounds,
                    std::max(bounds.width / source.width, bounds.height / source.height));
}

foundation::Expected<std::shared_ptr<const graphics::Image>>
resizeImage(const graphics::Image& image, PixelSize size) {
    const uint8_t* const planes[4] = {image.rgba().data(), nullptr, nullptr, nullptr};
    const int lineSizes[4] = {image.stride(), 0, 0, 0};
    // The single RGBA plane and its stride are passed as an RGBA source; the converter checks the
    // target size.
    const libav::SourcePixels source{planes, lineSizes, AV_PIX_FMT_RGBA, image.pixelWidth(),
                                     image.pixelHeight()};
    return libav::convertToRgba(source, size.width, size.height);
}

foundation::Expected<std::shared_ptr<const graphics::Image>>
scaleToFit(const std::shared_ptr<const graphics::Image>& image, graphics::Size bounds) {
    const PixelSize original{image->pixelWidth(), image->pixelHeight()};
    const PixelSize fitted = aspectFitSize(original, bounds);
    // A scale other than 1 forces a resample even at the same pixel size.
    if (fitted == original && image->scale() == 1.0)
        return image;
    return resizeImage(*image, fitted);
}

} // namespace imageio
