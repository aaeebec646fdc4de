#pragma once

#include "foundation/Error.h"
#include "media/URLAsset.h"
#include "media/VideoFrame.h"
#include "media/internal/FrameScaler.h"
#include "media/internal/PicturePool.h"
#include "media/internal/VideoDecoder.h"

#include <atomic>
#include <memory>

namespace media::detail {

// The decoding side of one player item. Runs only on the item's serial queue; the item
// raises `stop` when it goes away, which ends a blocked read.
class ItemFrameSource {
public:
    explicit ItemFrameSource(std::shared_ptr<URLAsset> asset);
    ItemFrameSource(const ItemFrameSource&) = delete;
    ItemFrameSource& operator=(const ItemFrameSource&) = delete;

    // Opens the asset and decodes its first frame; the result is the duration in seconds.
    [[nodiscard]] foundation::Expected<double> open();
    [[nodiscard]] foundation::Expected<VideoFrame> render(const FrameRequest& request);

    void stop() { stop_->store(true); }
    [[nodiscard]] bool isStopped() const { return stop_->load(); }

private:
    const std::shared_ptr<URLAsset> asset_;
    const std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<VideoDecoder> decoder_;
    FrameScaler scaler_;
    PicturePool pictures_;
    // The last picture made, reused while the decoded frame, the size and the cut stay the same.
    VideoFrame last_;
    graphics::Rect lastKept_;
};

} // namespace media::detail
