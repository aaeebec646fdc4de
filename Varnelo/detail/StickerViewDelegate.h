#pragma once

namespace varnelo {

class StickerView;

// Hears what the user does with a sticker view. Called on the main queue, during the gesture
// step it reports.
class StickerViewDelegate {
public:
    virtual ~StickerViewDelegate() = default;
    virtual void stickerViewDidBeginMoving(StickerView& stickerView) = 0;
    virtual void stickerViewDidChangeMoving(StickerView& stickerView) = 0;
    virtual void stickerViewDidEndMoving(StickerView& stickerView) = 0;
    virtual void stickerViewDidBeginRotating(StickerView& stickerView) = 0;
    virtual void stickerViewDidChangeRotating(StickerView& stickerView) = 0;
    virtual void stickerViewDidEndRotating(StickerView& stickerView) = 0;
    virtual void stickerViewDidClose(StickerView& stickerView) = 0;
    virtual void stickerViewDidTap(StickerView& stickerView) = 0;
};

} // namespace varnelo
