/*
 * Creates images only through make, which checks the dimensions, the scale and the exact buffer
 * length. The private Key tag stops other code from calling the constructor while still letting
 * make_shared reach it.
 */
#include "graphics/Image.h"

namespace graphics {

std::shared_ptr<const Image> Image::make(int pixelWidth, int pixelHeight, std::vector<uint8_t> rgba,
                                         double scale) {
    if (pixelWidth <= 0 || pixelHeight <= 0 || scale <= 0)
        return nullptr;
    // For example, 2×3 pixels need exactly 24 bytes. Widening to size_t before multiplying avoids
    // int overflow.
    if (rgba.size() != static_cast<size_t>(pixelWidth) * static_cast<size_t>(pixelHeight) * 4)
        return nullptr;
    return std::make_shared<const Image>(Key{}, pixelWidth, pixelHeight, std::move(rgba), scale);
}

Image::Image(Key, int pixelWidth, int pixelHeight, std::vector<uint8_t> rgba, double scale)
    : pixelWidth_(pixelWidth), pixelHeight_(pixelHeight), scale_(scale), rgba_(std::move(rgba)) {}

} // namespace graphics
