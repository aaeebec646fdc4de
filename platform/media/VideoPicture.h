#pragma once

#include <cstdint>

namespace media {

// A video picture in the form the renderer paints without converting it: 32-bit pixels whose
// bytes are blue, green, red and alpha (Cairo's ARGB32 on a little-endian machine), alpha
// premultiplied, rows `stride` bytes apart (a multiple of 4, at least 4 × the width).
//
// Made on a player item's queue and immutable once shared, so any thread may read it. The
// pixels belong to the item's picture buffers and stay valid while the picture is held; after
// its last holder lets go they are reused for a later picture.
class VideoPicture {
public:
    VideoPicture(int pixelWidth, int pixelHeight, int stride, const uint8_t* pixels)
        : pixelWidth_(pixelWidth), pixelHeight_(pixelHeight), stride_(stride), pixels_(pixels) {}

    [[nodiscard]] int pixelWidth() const { return pixelWidth_; }
    [[nodiscard]] int pixelHeight() const { return pixelHeight_; }
    [[nodiscard]] int stride() const { return stride_; }
    [[nodiscard]] const uint8_t* pixels() const { return pixels_; }

private:
    int pixelWidth_;
    int pixelHeight_;
    int stride_;
    const uint8_t* pixels_;
};

} // namespace media
