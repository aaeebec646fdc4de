#pragma once

// Internal to photos: tells a movie the library accepts from anything else.

#include "foundation/Error.h"

#include <filesystem>
#include <string>

namespace photos {

struct MovieInfo {
    int pixelWidth = 0;
    int pixelHeight = 0;
    // The "com.apple.quicktime.content.identifier" metadata item that pairs the movie with
    // its still; empty when the movie has none.
    std::string contentIdentifier;
};

// Opens the local file with libavformat as a QuickTime or MPEG-4 movie (the formats the
// platform records and plays) and finds its picture. Other containers libavformat could open,
// a GIF or a still image among them, are not movies; only the file protocol is allowed, so a
// file cannot make the probe read anything else. The picture's size is the one its decoder
// gives the first frame, not the container's claim; a picture beyond the limits of
// imageio/PictureLimits.h, or one that does not decode, makes the file no movie.
[[nodiscard]] foundation::Expected<MovieInfo> probeMovie(const std::filesystem::path& file);

} // namespace photos
