#pragma once

#include "foundation/Error.h"
#include "foundation/Url.h"
#include "graphics/Image.h"
#include "media/MetadataItem.h"

#include <memory>

namespace media {

// Takes still pictures out of a local movie's first video track. Each request decodes the
// track from its start, which suits the short clips it serves. Safe to use from any thread,
// one request at a time.
class ImageGenerator {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<ImageGenerator> make(foundation::Url url);
    ImageGenerator(Key, foundation::Url url);

    // Turns the picture as the track's display matrix says (quarter turns and mirrors).
    bool appliesPreferredTrackTransform = false;
    // How far from the requested time the picture may lie; the picture shown at the time is
    // always within them.
    MediaTime requestedTimeToleranceBefore{0, 1};
    MediaTime requestedTimeToleranceAfter{0, 1};
    // When positive, the track's pictures keep at most this many columns and rows from their
    // top-left corner before they are turned, as a movie encoded at that size shows them.
    int cropWidth = 0;
    int cropHeight = 0;

    // The picture shown at the time, in straight RGBA at the track's (cropped) size. Fails when the
    // movie cannot be read or has no picture within the tolerances.
    [[nodiscard]] foundation::Expected<std::shared_ptr<const graphics::Image>>
    copyImage(MediaTime time) const;

private:
    const foundation::Url url_;
};

} // namespace media
