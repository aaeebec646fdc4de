#pragma once

#include "foundation/Error.h"
#include "libav/PixelConversion.h"
#include "media/VideoPicture.h"

#include <functional>
#include <memory>

namespace media::detail {

// The picture buffers of one player item. A buffer serves one picture at a time and comes back
// when the picture's last holder lets go, on whatever thread that is (the main queue's renderer,
// the item's own queue), so a playing item keeps reusing the same few buffers instead of
// allocating and clearing a new one for every frame. A picture may outlive the pool.
class PicturePool {
public:
    using Fill = std::function<foundation::Status(libav::PackedPicture&)>;

    PicturePool();
    PicturePool(const PicturePool&) = delete;
    PicturePool& operator=(const PicturePool&) = delete;

    // A BGRA picture of the size, filled by `fill` in a free buffer of that size or a new one.
    // A failed fill returns the buffer to the pool and its error here.
    [[nodiscard]] foundation::Expected<std::shared_ptr<const VideoPicture>>
    make(int width, int height, const Fill& fill);

    // Buffers waiting for a picture.
    [[nodiscard]] size_t freeCount() const;

private:
    class Shelf;
    struct GiveBack;

    std::shared_ptr<Shelf> shelf_;
};

} // namespace media::detail
