/*
 * Image views that take their size from their image, ignore touches by default, and ask for layout
 * whenever the image changes.
 */
#include "ui/ImageView.h"

namespace ui {

std::shared_ptr<ImageView> ImageView::make(std::shared_ptr<const graphics::Image> image) {
    // The frame is the image's size at the origin; without an image the frame is empty.
    const graphics::Rect frame{{0, 0}, image ? image->size() : graphics::Size{}};
    auto view = std::make_shared<ImageView>(Key{}, frame);
    view->setImage(std::move(image));
    return view;
}

std::shared_ptr<ImageView> ImageView::make(const graphics::Rect& frame) {
    return std::make_shared<ImageView>(Key{}, frame);
}

ImageView::ImageView(const graphics::Rect& frame) : View(frame) {
    isUserInteractionEnabled = false;
}

void ImageView::setImage(std::shared_ptr<const graphics::Image> image) {
    image_ = std::move(image);
    setNeedsLayout();
}

graphics::Size ImageView::intrinsicContentSize() const {
    return image_ ? image_->size() : graphics::Size{-1, -1};
}

graphics::Size ImageView::sizeThatFits(graphics::Size size) const {
    // Without an image, the offered size is accepted unchanged.
    return image_ ? image_->size() : size;
}

} // namespace ui
