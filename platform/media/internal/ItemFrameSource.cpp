/*
 * Opens a player item's asset and decodes its first frame to prove the asset plays, then turns
 * frame requests into scaled pictures from the pool. open must succeed before render does
 * anything.
 */
#include "media/internal/ItemFrameSource.h"

#include "media/MediaError.h"

namespace media::detail {

ItemFrameSource::ItemFrameSource(std::shared_ptr<URLAsset> asset) : asset_(std::move(asset)) {}

foundation::Expected<double> ItemFrameSource::open() {
    auto input =
        MediaInput::open(asset_->url(), asset_->resourceLoader().shared_from_this(), stop_);
    if (!input) {
        // A failure after stop was raised is not reported, so an item going away does not mark its
        // asset failed.
        if (!isStopped())
            asset_->recordFailure(input.error());
        return input.error();
    }
    // Properties are recorded as soon as the input opens, even if no decoder or frame follows.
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
    // decoder_ is kept only after a first frame decodes; until then render fails.
    decoder_ = std::move(decoder.value());
    return duration;
}

foundation::Expected<VideoFrame> ItemFrameSource::render(const FrameRequest& request) {
    if (!decoder_)
        return mediaError("the item is not ready to play");
    if (auto advanced = decoder_->advanceTo(request.time); !advanced)
        return advanced.error();
    // For example, two requests whose times land on the same decoded frame, at 640×360 with the
    // same cut, return one picture without scaling again.
    const bool sameFrame = last_.image && last_.time == decoder_->frameTime() &&
                           last_.image->pixelWidth() == request.width &&
                           last_.image->pixelHeight() == request.height &&
                           lastKept_ == request.kept;
    if (sameFrame)
        return last_;
    auto picture = scaler_.scaleIntoPicture(decoder_->frame(), request.kept, request.width,
                                            request.height, pictures_);
    if (!picture)
        return picture.error();
    last_ = VideoFrame{std::move(picture.value()), decoder_->frameTime()};
    lastKept_ = request.kept;
    return last_;
}

} // namespace media::detail
