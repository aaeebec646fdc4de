#include "media/internal/ItemFrameSource.h"

#include "media/MediaError.h"

namespace media::detail {

ItemFrameSource::ItemFrameSource(std::shared_ptr<URLAsset> asset) : asset_(std::move(asset)) {}

foundation::Expected<double> ItemFrameSource::open() {
    auto input =
        MediaInput::open(asset_->url(), asset_->resourceLoader().shared_from_this(), stop_);
    if (!input) {
        if (!isStopped())
            asset_->recordFailure(input.error());
        return input.error();
    }
    asset_->recordProperties(**input);
    const double duration = (*input)->duration();
    auto decoder = VideoDecoder::make(std::move(input.value()));
    if (!decoder)
        return decoder.error();
    auto first = (*decoder)->decodeNextFrame();
    if (!first)
        return first.error();
    if (!first.value())
        return mediaError("the media has no video frames");
    decoder_ = std::move(decoder.value());
    return duration;
}

foundation::Expected<VideoFrame> ItemFrameSource::render(const FrameRequest& request) {
    if (!decoder_)
        return mediaError("the item is not ready to play");
    if (auto advanced = decoder_->advanceTo(request.time); !advanced)
        return advanced.error();
    const bool sameFrame = last_.image && last_.time == decoder_->frameTime() &&
                           last_.image->pixelWidth() == request.width &&
                           last_.image->pixelHeight() == request.height;
    if (sameFrame)
        return last_;
    auto image = scaler_.scale(decoder_->frame(), request.width, request.height);
    if (!image)
        return image.error();
    last_ = VideoFrame{std::move(image.value()), decoder_->frameTime()};
    return last_;
}

} // namespace media::detail
