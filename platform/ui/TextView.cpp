/*
 * Implements an editable text view of several lines. Setting the text or font marks layout, and
 * sizing measures the text with boundingRect inside the insets and padding. Editing runs through
 * the first-responder calls, which ask the weak delegate before each step and tell it after. Every
 * typed change goes through replace, which does nothing unless the view is editing and the
 * delegate agrees.
 */
#include "ui/TextView.h"

#include "ui/TextMeasurement.h"
#include "ui/Window.h"

#include <cmath>
#include <limits>

namespace ui {

using graphics::Size;

std::shared_ptr<TextView> TextView::make(const graphics::Rect& frame) {
    return std::make_shared<TextView>(Key{}, frame);
}

void TextView::setText(std::string text) {
    text_ = std::move(text);
    setNeedsLayout();
}

void TextView::setFont(std::optional<Font> font) {
    font_ = std::move(font);
    setNeedsLayout();
}

Font TextView::layoutFont() const {
    return font_.value_or(Font::systemFont(12));
}

Size TextView::sizeThatFits(Size size) const {
    const double horizontal =
        textContainerInset.left + textContainerInset.right + 2 * lineFragmentPadding;
    const double vertical = textContainerInset.top + textContainerInset.bottom;
    const Font font = layoutFont();
    // The text wraps inside the insets and both line fragment paddings; with the default insets of
    // 0 left and right, a width of 300 leaves 300 - 10 = 290 to wrap in. A width no larger than
    // that extra, or an infinite one, measures unwrapped.
    const double wrapWidth = std::isfinite(size.width) && size.width > horizontal
                                 ? size.width - horizontal
                                 : std::numeric_limits<double>::infinity();
    // An empty text still takes one line, where the caret goes.
    const auto measured = boundingRect(text_.empty() ? std::string("X") : text_, font, wrapWidth);
    // An empty text is measured with a placeholder only for its height; its width counts as zero.
    const double width = text_.empty() ? 0 : measured.width();
    // A positive finite width is kept as given; otherwise the width is the measured text plus the
    // insets and padding.
    return {std::isfinite(size.width) && size.width > 0 ? size.width : width + horizontal,
            measured.height() + vertical};
}

Size TextView::intrinsicContentSize() const {
    if (isScrollEnabled())
        return {-1, -1};
    const Size unwrapped = sizeThatFits(
        {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()});
    return unwrapped;
}

bool TextView::becomeFirstResponder() {
    if (editing_)
        return true;
    if (!canBecomeFirstResponder())
        return false;
    // Needed so the window can be handed this view as a shared pointer.
    auto self = std::static_pointer_cast<TextView>(shared_from_this());
    auto watcher = delegate.lock();
    if (watcher && !watcher->textViewShouldBeginEditing(*this))
        return false;
    // The window resigns the current first responder first, so its end of editing comes
    // before this view's begin.
    if (auto owner = window(); owner && !owner->makeFirstResponder(self))
        return false;
    editing_ = true;
    if (watcher)
        watcher->textViewDidBeginEditing(*this);
    return true;
}

bool TextView::resignFirstResponder() {
    if (!editing_)
        return true;
    auto self = shared_from_this();
    if (auto watcher = delegate.lock(); watcher && !watcher->textViewShouldEndEditing(*this))
        return false;
    if (auto owner = window())
        owner->forgetFirstResponder(*this);
    endEditing();
    return true;
}

void TextView::endEditing() {
    editing_ = false;
    if (auto watcher = delegate.lock())
        watcher->textViewDidEndEditing(*this);
}

void TextView::replace(TextRange range, const std::string& replacement) {
    if (!editing_)
        return;
    auto watcher = delegate.lock();
    if (watcher && !watcher->textViewShouldChangeText(*this, range, replacement))
        return;
    text_.replace(range.location, range.length, replacement);
    setNeedsLayout();
    if (watcher)
        watcher->textViewDidChange(*this);
}

void TextView::insertText(const std::string& typed) {
    // Typed text is always placed at the end of the text.
    replace({text_.size(), 0}, typed);
}

void TextView::deleteBackward() {
    if (text_.empty())
        return;
    // Removes everything from the start of the last character, as lastCharacterStart gives it, to
    // the end of the text.
    const size_t start = lastCharacterStart(text_);
    replace({start, text_.size() - start}, "");
}

void TextView::returnKey() {
    insertText("\n");
}

void TextView::touchesEnded(const std::vector<Touch>& touches) {
    // A touch sequence that scrolled does not start editing; the scroll state is read before the
    // base class sees the end of the touches.
    const bool scrolled = touchesScrolled();
    ScrollView::touchesEnded(touches);
    if (!scrolled && isEditable)
        becomeFirstResponder();
}

void TextView::didMoveToWindow() {
    ScrollView::didMoveToWindow();
    // Leaving the window while editing ends editing directly, without asking the delegate whether
    // it may end.
    if (editing_ && !window())
        endEditing();
}

} // namespace ui
