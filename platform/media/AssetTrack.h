#pragma once

#include "graphics/Geometry.h"

namespace media {

enum class MediaType { video, audio, subtitle, other };

// One track of an asset, as its container describes it.
struct AssetTrack {
    int trackID = 0;
    MediaType mediaType = MediaType::other;
    // Pixels as stored, before the preferred transform; zero for tracks without pictures.
    graphics::Size naturalSize;
    // Frames per second; 0 when unknown or not a video track.
    double nominalFrameRate = 0;
    // How stored pictures are turned for display (the container's display matrix).
    graphics::AffineTransform preferredTransform;

    bool operator==(const AssetTrack&) const = default;
};

} // namespace media
