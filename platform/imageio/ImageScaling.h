#pragma once

#include "foundation/Error.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"

#include <memory>

namespace imageio {

// Whole pixels.
struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// The largest size with the source's aspect ratio that fits inside the bounds, never larger
// than the source itself; each side is rounded and at least 1. Bounds with a side that is not
// positive put no limit: the source size comes back.
[[nodiscard]] PixelSize aspectFitSize(PixelSize source, graphics::Size bounds);

// The smallest size with the source's aspect ratio that covers the bounds, never larger than
// the source; the same rounding and rule for bounds that put no limit.
[[nodiscard]] PixelSize aspectFillSize(PixelSize source, graphics::Size bounds);

// The image resampled to the given size (bicubic; shrinking averages the pixels it merges).
[[nodiscard]] foundation::Expected<std::shared_ptr<const graphics::Image>>
resizeImage(const graphics::Image& image, PixelSize size);

// The image shrunk to aspectFitSize(bounds) at scale 1; the image itself when that is its size.
[[nodiscard]] foundation::Expected<std::shared_ptr<const graphics::Image>>
scaleToFit(const std::shared_ptr<const graphics::Image>& image, graphics::Size bounds);

} // namespace imageio
