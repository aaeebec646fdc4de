#pragma once

#include "render/ImageCache.h"

#include <cairo.h>
#include <optional>

namespace media {
class Player;
class PlayerLayer;
} // namespace media

namespace render {

class PictureArrivals;

// What every painter of one frame shares. Coordinates on `cairo` are points of the layer being
// drawn; `scale` is the pixels a point at the top of the tree.
struct DrawContext {
    cairo_t* cairo = nullptr;
    double scale = 1;
    // Main clock seconds the frame shows.
    double now = 0;
    ImageCache& images;
    PictureArrivals& arrivals;
    // The earliest main-clock time at which something drawn changes by itself, so the host
    // draws again then; none while nothing does.
    std::optional<double> nextChange;

    // Whatever drawn changes by itself at `time`; `now` for what changes continuously.
    void changesAt(double time);
    // One frame of the rate from now (of a typical video's rate when the rate is unknown).
    void changesAtNextFrameOf(double framesPerSecond);
    // The layer shows the playing video: it changes at the video's next picture, and the
    // pictures it asks for are shown then.
    void showsPlayingVideo(media::PlayerLayer& layer, const media::Player& player);
};

} // namespace render
