#pragma once

#include "foundation/Url.h"

namespace varnelo {

// The two files of a Live Photo: the still and the movie, paired by one asset identifier.
struct LivePhotoResources {
    foundation::Url pairedImage;
    foundation::Url pairedVideo;

    bool operator==(const LivePhotoResources&) const = default;
};

} // namespace varnelo
