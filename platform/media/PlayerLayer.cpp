/*
 * Works out where, and at what pixel size, a player's video is drawn inside the layer, and hands
 * the renderer the current frame. videoSize takes the first video track that has a positive size.
 * videoRect fits that size into the bounds by the gravity. placement turns the result into a
 * destination rectangle and a pixel size that is never larger than the video's own; for aspect
 * fill it also adds the cropped part that is kept. currentPicture pushes that placement to the
 * VideoOutput before asking it for a frame. The output's new-frame callback is relayed to
 * onNewFrame.
 */
#include "media/PlayerLayer.h"

#include "dispatch/Queue.h"
#include "media/VideoOutput.h"
#include "ui/Screen.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace media {
namespace {

// Rounds to the nearest pixel, halves away from zero, and never returns less than 1: 0.4 gives 1
// and 2.5 gives 3, so a vanishing extent still asks for a one-pixel picture.
int pixels(double points) {
    return std::max(1, static_cast<int>(std::lround(points)));
}

// The rectangle of `content` scaled by `factor` and centred on `bounds`.
graphics::Rect centred(const graphics::Rect& bounds, graphics::Size content, double factor) {
    const double width = content.width * factor;
    const double height = content.height * factor;
    // For example, bounds (0,0,100,100), content 200x100 and factor 0.5 give 100x50 at (0,25); a
    // factor larger than the bounds allow gives negative offsets.
    return graphics::Rect::make(bounds.minX() + (bounds.width() - width) / 2,
                                bounds.minY() + (bounds.height() - height) / 2, width, height);
}

// Whole pixels of a line of `size` pixels: those from the fraction `from` of it, covering the
// fraction `length`, at least one and within the line.
struct PixelSpan {
    int start = 0;
    int length = 0;
};
// The start is clamped to [0, size-1] and the length to [1, size-start], so the span always lies
// inside the line. For example, from 0.25, length 0.5 and size 200 give start 50 and length 100.
PixelSpan pixelSpan(double from, double length, int size) {
    const int start = std::clamp(static_cast<int>(std::lround(from * size)), 0, size - 1);
    return {start, std::clamp(pixels(length * size), 1, size - start)};
}

} // namespace

std::shared_ptr<PlayerLayer> PlayerLayer::make(std::shared_ptr<Player> player) {
    // Key is a private type, so only members can construct the layer, yet make_shared still
    // reaches the public constructor.
    auto layer = std::make_shared<PlayerLayer>(Key{});
    layer->setPlayer(std::move(player));
    return layer;
}

PlayerLayer::PlayerLayer(Key) : output_(VideoOutput::make()) {
    output_->onNewFrame = [this] {
        if (!onNewFrame)
            return;
        // A copy is called, so if the callback reassigns onNewFrame, the function object that is
        // running stays alive until it returns.
        auto notify = onNewFrame;
        notify();
    };
}

std::shared_ptr<Player> PlayerLayer::player() const {
    return output_->player();
}

void PlayerLayer::setPlayer(std::shared_ptr<Player> player) {
    assert(dispatch::isMainThread());
    output_->setPlayer(std::move(player));
}

bool PlayerLayer::isReadyForDisplay() const {
    return output_->isReadyForDisplay();
}

foundation::Observation PlayerLayer::observeReadyForDisplay(foundation::ObservingOptions options,
                                                            ReadinessCallback callback) {
    return output_->observeReadyForDisplay(options, std::move(callback));
}

graphics::Size PlayerLayer::videoSize() const {
    const auto& player = output_->player();
    auto item = player ? player->currentItem() : nullptr;
    if (!item)
        return {};
    // Tracks with a zero or negative dimension are skipped. With no player, no current item or no
    // such track, the result is a default size.
    for (const auto& track : item->asset()->tracks(MediaType::video)) {
        if (track.naturalSize.width > 0 && track.naturalSize.height > 0)
            return track.naturalSize;
    }
    return {};
}

graphics::Rect PlayerLayer::videoRect() const {
    const auto video = videoSize();
    const auto area = bounds();
    if (video.width <= 0 || area.isEmpty())
        return {};
    switch (videoGravity_) {
    case VideoGravity::resize:
        return area;
    case VideoGravity::resizeAspect:
        // Aspect fit uses the smaller scale. With bounds 300x100 and a 1920x1080 video, the scale
        // is min(0.156, 0.0926), which gives 177.8x100 starting at x 61.1.
        return centred(area, video,
                       std::min(area.width() / video.width, area.height() / video.height));
    case VideoGravity::resizeAspectFill:
        // Aspect fill uses the larger scale. With the same numbers, the video becomes 300x168.75
        // at y -34.375 and spills past the top and bottom.
        return centred(area, video,
                       std::max(area.width() / video.width, area.height() / video.height));
    }
    return {};
}

std::optional<PlayerLayer::Placement> PlayerLayer::placement() const {
    const auto area = bounds();
    if (area.isEmpty())
        return std::nullopt;
    const double screenScale = ui::Screen::main().scale();
    const auto video = videoSize();
    const auto shown = videoRect();
    Placement placement;
    // Each axis is capped separately. For a 100x50-point area at scale 2 with a 1920x1080 video,
    // the result is 200x100 pixels; a video only 150 wide would give 150x100.
    if (video.width <= 0 || videoGravity_ == VideoGravity::resize) {
        // Each axis on its own: the screen's pixels, but never more than the video has.
        const double width = video.width > 0 ? video.width : area.width() * screenScale;
        const double height = video.height > 0 ? video.height : area.height() * screenScale;
        placement.rect = area;
        placement.pixelWidth = pixels(std::min(area.width() * screenScale, width));
        placement.pixelHeight = pixels(std::min(area.height() * screenScale, height));
        return placement;
    }
    // Pixels per point of the scaled video: the screen's, unless that would enlarge the video.
    const double density = std::min(screenScale, video.width / shown.width());
    placement.pixelWidth = pixels(shown.width() * density);
    placement.pixelHeight = pixels(shown.height() * density);
    if (videoGravity_ == VideoGravity::resizeAspect) {
        placement.rect = shown;
        return placement;
    }
    // Only the pixels of the scaled video that lie within the bounds are made.
    placement.rect = area;
    // Continuing the fill case at scale 2: the scaled video is 600x338 pixels. Down is the span
    // from 34.375/168.75 (0.2037) and length 0.5926, which gives start 69 and length 200. Across
    // covers all 600.
    const auto across = pixelSpan((area.minX() - shown.minX()) / shown.width(),
                                  area.width() / shown.width(), placement.pixelWidth);
    const auto down = pixelSpan((area.minY() - shown.minY()) / shown.height(),
                                area.height() / shown.height(), placement.pixelHeight);
    // The fractions are taken against the full scaled pixel size, so they must be computed before
    // the pixel size shrinks to the spans; the example gives kept (0, 69/338, 1, 200/338).
    placement.kept = graphics::Rect::make(static_cast<double>(across.start) / placement.pixelWidth,
                                          static_cast<double>(down.start) / placement.pixelHeight,
                                          static_cast<double>(across.length) / placement.pixelWidth,
                                          static_cast<double>(down.length) / placement.pixelHeight);
    // The picture holds only the visible span, 600x200 in the example.
    placement.pixelWidth = across.length;
    placement.pixelHeight = down.length;
    return placement;
}

std::optional<PlayerLayer::Picture> PlayerLayer::currentPicture() {
    assert(dispatch::isMainThread());
    const auto wanted = placement();
    if (!wanted)
        return std::nullopt;
    // The size and crop are handed over on every draw, before the frame is read, so a layout or
    // gravity change reaches the output on the next draw.
    output_->setPixelSize(wanted->pixelWidth, wanted->pixelHeight, wanted->kept);
    auto frame = output_->currentFrame();
    if (!frame || !frame->image)
        return std::nullopt;
    return Picture{std::move(frame->image), wanted->rect};
}

} // namespace media
