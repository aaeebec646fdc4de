/*
 * Implements the table cell and the section header/footer view. Each builds its content view,
 * labels and image view lazily, on first access, so a cell that never asks for a label has none.
 * Layout then places only the subviews that exist: the image at the leading margin, then the
 * labels across the remaining width. Both classes share ensureContentView, which inserts the
 * content view at index 0 of the owner's subviews. Selection and highlight are plain flags, and
 * prepareForReuse clears them.
 */
#include "ui/TableViewCell.h"

#include <algorithm>

namespace ui {

using graphics::Rect;

namespace {

// The platform's margins of a default cell.
constexpr double margin = 16;

// The content view is made once, at the owner's bounds at that moment; later calls return the same
// view. Inserting it at index 0 puts it ahead of any subviews added earlier.
std::shared_ptr<View> ensureContentView(View& owner, std::shared_ptr<View>& contentView) {
    if (!contentView) {
        contentView = View::make(owner.bounds());
        owner.insertSubview(contentView, 0);
    }
    return contentView;
}

} // namespace

std::shared_ptr<TableViewCell> TableViewCell::make(TableViewCellStyle style,
                                                   std::string reuseIdentifier) {
    return std::make_shared<TableViewCell>(Key{}, style, std::move(reuseIdentifier));
}

// A new cell starts 320 wide and 44 high until the table gives it a frame.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect::make(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
}

std::shared_ptr<View> TableViewCell::contentView() {
    return ensureContentView(*this, contentView_);
}

std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = Label::make();
        // Asking for any label or the image view also creates the content view, if it is missing,
        // through contentView().
        contentView()->addSubview(textLabel_);
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    if (!detailTextLabel_) {
        detailTextLabel_ = Label::make();
        // The secondary colour is set only when the label is made, so a colour the caller sets
        // later stays.
        detailTextLabel_->textColor = graphics::Color::secondaryLabel();
        contentView()->addSubview(detailTextLabel_);
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = ImageView::make();
        contentView()->addSubview(imageView_);
    }
    return imageView_;
}

// The animated flag is ignored; the base class only stores the flag.
void TableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    highlighted_ = highlighted;
}

void TableViewCell::prepareForReuse() {
    selected_ = false;
    highlighted_ = false;
}

void TableViewCell::layoutSubviews() {
    View::layoutSubviews();
    const Rect own = bounds();
    if (backgroundView) {
        // backgroundView is a public field and may be assigned at any time. Layout adopts it at
        // index 0 the first time it is not yet a subview, which puts it ahead of the content view.
        if (backgroundView->superview().get() != this)
            insertSubview(backgroundView, 0);
        backgroundView->setFrame(own);
    }
    // Every label and the image view live inside the content view, so without it there is nothing
    // more to place.
    if (!contentView_)
        return;
    contentView_->setFrame(own);
    double textStart = margin;
    if (imageView_ && imageView_->image()) {
        const auto size = imageView_->image()->size();
        imageView_->setFrame(
            Rect::make(margin, (own.height() - size.height) / 2, size.width, size.height));
        // Example: with a 24-wide image, text starts at 16+24+16 = 56, and on a 320-wide cell the
        // text width is 320-56-16 = 248.
        textStart = margin + size.width + margin;
    }
    const double textWidth = std::max(0.0, own.width() - textStart - margin);
    // Only the subtitle style with a detail label splits the height. On a 44-high cell the text
    // label gets the top 22 and the detail label the bottom 22. In any other case both labels span
    // the full height and overlap.
    const bool twoLines = style_ == TableViewCellStyle::subtitle && detailTextLabel_;
    if (textLabel_)
        textLabel_->setFrame(
            Rect::make(textStart, 0, textWidth, twoLines ? own.height() / 2 : own.height()));
    if (detailTextLabel_)
        detailTextLabel_->setFrame(
            twoLines ? Rect::make(textStart, own.height() / 2, textWidth, own.height() / 2)
                     : Rect::make(textStart, 0, textWidth, own.height()));
}

std::string TableViewCell::debugText() const {
    return textLabel_ ? textLabel_->text().value_or("") : std::string{};
}

std::shared_ptr<TableViewHeaderFooterView>
TableViewHeaderFooterView::make(std::string reuseIdentifier) {
    return std::make_shared<TableViewHeaderFooterView>(Key{}, std::move(reuseIdentifier));
}

std::shared_ptr<View> TableViewHeaderFooterView::contentView() {
    return ensureContentView(*this, contentView_);
}

std::shared_ptr<Label> TableViewHeaderFooterView::textLabel() {
    if (!textLabel_) {
        textLabel_ = Label::make();
        contentView()->addSubview(textLabel_);
    }
    return textLabel_;
}

void TableViewHeaderFooterView::layoutSubviews() {
    View::layoutSubviews();
    if (!contentView_)
        return;
    contentView_->setFrame(bounds());
    if (textLabel_)
        textLabel_->setFrame(bounds().inset({0, margin, 0, margin}));
}

std::string TableViewHeaderFooterView::debugText() const {
    return textLabel_ ? textLabel_->text().value_or("") : std::string{};
}

} // namespace ui
