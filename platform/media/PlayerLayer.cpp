#include "media/PlayerLayer.h"

#include "dispatch/Queue.h"
#include "media/VideoOutput.h"
#include "ui/Screen.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace media {
namespace {

int pixels(double points) {
    return std::max(1, static_cast<int>(std::lround(points)));
}

// The rectangle of `content` scaled by `factor` and centred on `bounds`.
graphics::Rect centred(const graphics::Rect& bounds, graphics::Size content, double factor) {
    const double width = content.width * factor;
    const double height = content.height * factor;
    return graphics::Rect::make(bounds.minX() + (bounds.width() - width) / 2,
                                bounds.minY() + (bounds.height() - height) / 2, width, height);
}

} // namespace

std::shared_ptr<PlayerLayer> PlayerLayer::make(std::shared_ptr<Player> player) {
    auto layer = std::make_shared<PlayerLayer>(Key{});
    layer->setPlayer(std::move(player));
    return layer;
}

PlayerLayer::PlayerLayer(Key) : output_(VideoOutput::make()) {
    output_->onNewFrame = [this] {
        if (!onNewFrame)
            return;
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
        return centred(area, video,
                       std::min(area.width() / video.width, area.height() / video.height));
    case VideoGravity::resizeAspectFill:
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
    placement.rect = area;
    placement.kept = graphics::Rect::make(
        (area.minX() - shown.minX()) / shown.width(), (area.minY() - shown.minY()) / shown.height(),
        area.width() / shown.width(), area.height() / shown.height());
    return placement;
}

std::optional<PlayerLayer::Picture> PlayerLayer::currentPicture() {
    assert(dispatch::isMainThread());
    const auto wanted = placement();
    if (!wanted)
        return std::nullopt;
    output_->setPixelSize(wanted->pixelWidth, wanted->pixelHeight);
    const auto frame = output_->currentFrame();
    if (!frame || !frame->image)
        return std::nullopt;
    if (wanted->kept == graphics::Rect::make(0, 0, 1, 1))
        return Picture{frame->image, wanted->rect};
    auto image = cropped(frame->image, wanted->kept);
    if (!image)
        return std::nullopt;
    return Picture{std::move(image), wanted->rect};
}

std::shared_ptr<const graphics::Image>
PlayerLayer::cropped(const std::shared_ptr<const graphics::Image>& image,
                     const graphics::Rect& kept) {
    if (image == cutSource_ && kept == cutKept_)
        return cut_;
    const int sourceWidth = image->pixelWidth();
    const int sourceHeight = image->pixelHeight();
    const int x =
        std::clamp(static_cast<int>(std::lround(kept.minX() * sourceWidth)), 0, sourceWidth - 1);
    const int y =
        std::clamp(static_cast<int>(std::lround(kept.minY() * sourceHeight)), 0, sourceHeight - 1);
    const int width = std::clamp(pixels(kept.width() * sourceWidth), 1, sourceWidth - x);
    const int height = std::clamp(pixels(kept.height() * sourceHeight), 1, sourceHeight - y);

    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    const auto& source = image->rgba();
    for (int row = 0; row < height; ++row) {
        std::memcpy(rgba.data() + static_cast<size_t>(row) * width * 4,
                    source.data() + (static_cast<size_t>(y + row) * sourceWidth + x) * 4,
                    static_cast<size_t>(width) * 4);
    }
    cutSource_ = image;
    cutKept_ = kept;
    cut_ = graphics::Image::make(width, height, std::move(rgba));
    return cut_;
}

} // namespace media
