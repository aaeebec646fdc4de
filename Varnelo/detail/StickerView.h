#pragma once

#include "Varnelo/detail/StickerViewDelegate.h"
#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "ui/GestureRecognizer.h"
#include "ui/View.h"

#include <any>
#include <memory>
#include <optional>

namespace ui {
class ImageView;
class PanGestureRecognizer;
class TapGestureRecognizer;
} // namespace ui

namespace varnelo {

// Wraps a content view so that the user can drag it by its body, rotate and scale it with the
// handle at its lower right corner, mirror the content with the handle at its upper right
// corner, close it with the handle at its upper left corner and tap it; each step is reported
// to the delegate when one is set, and happens without one all the same.
//
// The handles lie inside the view's bounds, over the corners of the content, which is inset by
// `defaultInset` on every side. Every recogniser of the view has it as its delegate and waits
// for every other to fail, so a touch on a handle acts on the handle alone. Built in code only.
// Main queue only.
class StickerView : public ui::View, public ui::GestureRecognizerDelegate {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* moveAction = "handleMoveGesture:";
    static constexpr const char* rotateAction = "handleRotateGesture:";
    static constexpr const char* closeAction = "handleCloseGesture:";
    static constexpr const char* flipAction = "handleFlipGesture:";
    static constexpr const char* tapAction = "handleTapGesture:";
    static constexpr const char* rotateImageName = "rotate";
    static constexpr const char* closeImageName = "close";
    static constexpr const char* flipImageName = "flip";
    // The side of each handle, in points.
    static constexpr double handleSize = 30;
    static constexpr double flipDuration = 0.3;

    // A sticker around the content: the sticker's frame is the content's frame grown by
    // `defaultInset` on every side, and the content follows the sticker's bounds from then on.
    // The least size while scaling starts at `defaultMinimumSize`.
    static std::shared_ptr<StickerView> make(const std::shared_ptr<ui::View>& contentView);
    // Neither an archive nor a bare frame can build a sticker: both stop the program.
    [[noreturn]] static void initWithCoder();
    [[noreturn]] static void initWithFrame(const graphics::Rect& frame);
    StickerView(Key, int defaultInset, int defaultMinimumSize);

    // Held strongly; null when none is set.
    [[nodiscard]] std::shared_ptr<StickerViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<StickerViewDelegate> delegate);
    [[nodiscard]] const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
    // Each handle shows while its switch and showEditingHandlers are on; read at the next
    // layout.
    [[nodiscard]] bool enableClose() const { return enableClose_; }
    void setEnableClose(bool enableClose);
    [[nodiscard]] bool enableRotate() const { return enableRotate_; }
    void setEnableRotate(bool enableRotate);
    [[nodiscard]] bool enableFlip() const { return enableFlip_; }
    void setEnableFlip(bool enableFlip);
    [[nodiscard]] bool showEditingHandlers() const { return showEditingHandlers_; }
    void setShowEditingHandlers(bool showEditingHandlers);
    // The least length of the shorter side while scaling, in points.
    [[nodiscard]] int minimumSize() const { return minimumSize_; }
    void setMinimumSize(int minimumSize);
    // The colour of the one-point outline around the bounds.
    [[nodiscard]] graphics::Color outlineBorderColor() const { return outlineBorderColor_; }
    void setOutlineBorderColor(graphics::Color color);
    // The caller's own data; the view never reads it.
    [[nodiscard]] const std::any& userInfo() const { return userInfo_; }
    void setUserInfo(std::any userInfo);
    [[nodiscard]] int defaultInset() const { return defaultInset_; }
    [[nodiscard]] int defaultMinimumSize() const { return defaultMinimumSize_; }

    // The handles and the recognisers that drive the steps.
    [[nodiscard]] const std::shared_ptr<ui::PanGestureRecognizer>& moveGesture() const {
        return moveGesture_;
    }
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& rotateImageView() const {
        return rotateImageView_;
    }
    [[nodiscard]] const std::shared_ptr<ui::PanGestureRecognizer>& rotateGesture() const {
        return rotateGesture_;
    }
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& closeImageView() const {
        return closeImageView_;
    }
    [[nodiscard]] const std::shared_ptr<ui::TapGestureRecognizer>& closeGesture() const {
        return closeGesture_;
    }
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& flipImageView() const {
        return flipImageView_;
    }
    [[nodiscard]] const std::shared_ptr<ui::TapGestureRecognizer>& flipGesture() const {
        return flipGesture_;
    }
    [[nodiscard]] const std::shared_ptr<ui::TapGestureRecognizer>& tapGesture() const {
        return tapGesture_;
    }

    // The steps, each given the recogniser that drives it; positions are read in the
    // superview's coordinates.
    void handleMoveGesture(const ui::GestureRecognizer& recognizer);
    void handleRotateGesture(const ui::GestureRecognizer& recognizer);
    void handleCloseGesture(const ui::GestureRecognizer& recognizer);
    void handleFlipGesture(const ui::GestureRecognizer& recognizer);
    void handleTapGesture(const ui::GestureRecognizer& recognizer);

    bool shouldBeRequiredToFailBy(ui::GestureRecognizer& recognizer,
                                  ui::GestureRecognizer& other) override;

protected:
    void layoutSubviews() override;

private:
    void attachContent(const std::shared_ptr<ui::View>& contentView);
    void attachHandles();
    void registerActions();
    [[nodiscard]] graphics::Point pointerLocation(const ui::GestureRecognizer& recognizer) const;
    void moveTo(graphics::Point pointer);
    void beginRotating(graphics::Point pointer);
    void changeRotating(graphics::Point pointer);
    [[nodiscard]] double scaleFor(double distance) const;
    void report(void (StickerViewDelegate::*step)(StickerView&));

    std::shared_ptr<StickerViewDelegate> delegate_;
    bool enableClose_ = true;
    bool enableRotate_ = true;
    bool enableFlip_ = true;
    bool showEditingHandlers_ = true;
    std::any userInfo_;
    std::shared_ptr<ui::View> contentView_;
    int minimumSize_ = 0;
    graphics::Color outlineBorderColor_ = graphics::Color::clear();
    int defaultInset_;
    int defaultMinimumSize_;
    graphics::Point beginningPoint_;
    graphics::Point beginningCenter_;
    graphics::Rect initialBounds_;
    double initialDistance_ = 0;
    double deltaAngle_ = 0;
    std::shared_ptr<ui::PanGestureRecognizer> moveGesture_;
    std::shared_ptr<ui::ImageView> rotateImageView_;
    std::shared_ptr<ui::PanGestureRecognizer> rotateGesture_;
    std::shared_ptr<ui::ImageView> closeImageView_;
    std::shared_ptr<ui::TapGestureRecognizer> closeGesture_;
    std::shared_ptr<ui::ImageView> flipImageView_;
    std::shared_ptr<ui::TapGestureRecognizer> flipGesture_;
    std::shared_ptr<ui::TapGestureRecognizer> tapGesture_;
};

} // namespace varnelo
