/*
 * Gathers, across the painters of one frame, the earliest main-clock time at which something drawn
 * changes by itself. Video layers schedule their next picture from the video's frame rate and
 * register with the picture counter.
 */
#include "render/DrawContext.h"

#include "media/Player.h"
#include "media/PlayerLayer.h"
#include "render/PictureArrivals.h"

namespace render {
namespace {

constexpr double unknownFrameRate = 30;

// The video's nominal pictures a second; 0 while its item is loading or does not say.
double frameRateOf(const media::Player& player) {
    const auto item = player.currentItem();
    if (!item)
        return 0;
    // The first video track with a positive nominal rate decides.
    for (const auto& track : item->asset()->tracks(media::MediaType::video)) {
        if (track.nominalFrameRate > 0)
            return track.nominalFrameRate;
    }
    return 0;
}

} // namespace

void DrawContext::changesAt(double time) {
    // Keeping the minimum makes the result independent of the order in which painters report.
    if (!nextChange || time < *nextChange)
        nextChange = time;
}

void DrawContext::changesAtNextFrameOf(double framesPerSecond) {
    // E.g. now 10 at 25 fps gives 10.04; a rate of 0 falls back to 30 fps, giving about 10.033.
    changesAt(now + 1 / (framesPerSecond > 0 ? framesPerSecond : unknownFrameRate));
}

void DrawContext::showsPlayingVideo(media::PlayerLayer& layer, const media::Player& player) {
    changesAtNextFrameOf(frameRateOf(player));
    arrivals.watch(layer, player);
}

} // namespace render
