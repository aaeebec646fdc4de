/*
 * Gives the cell a content view made on first use, clears its selection and highlight on reuse,
 * and on each layout pass keeps the background view and the content view filling the cell.
 */
#include "ui/CollectionViewCell.h"

namespace ui {

std::shared_ptr<CollectionViewCell> CollectionViewCell::make(const graphics::Rect& frame) {
    return std::make_shared<CollectionViewCell>(Key{}, frame);
}

std::shared_ptr<View> CollectionViewCell::contentView() {
    if (!contentView_) {
        contentView_ = View::make(bounds());
        // Index 0 puts the content view below every subview the cell already has.
        insertSubview(contentView_, 0);
    }
    return contentView_;
}

void CollectionViewCell::prepareForReuse() {
    // The base's reset runs first, then the cell's own flags are cleared.
    CollectionReusableView::prepareForReuse();
    selected_ = false;
    highlighted_ = false;
}

void CollectionViewCell::layoutSubviews() {
    CollectionReusableView::layoutSubviews();
    if (backgroundView) {
        // A background view not yet in the cell goes to index 0, below the content view.
        if (backgroundView->superview().get() != this)
            insertSubview(backgroundView, 0);
        backgroundView->setFrame(bounds());
    }
    if (contentView_)
        contentView_->setFrame(bounds());
}

} // namespace ui
