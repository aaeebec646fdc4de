/*
 * Keeps a label's plain and attributed text in step and measures it for layout with boundingRect.
 * Each setter marks layout as needed. sizeThatFits measures the attributed text when there is one
 * and the plain text otherwise, then caps the height at numberOfLines line heights.
 */
#include "ui/Label.h"

#include "ui/TextMeasurement.h"

#include <algorithm>

namespace ui {

std::shared_ptr<Label> Label::make(const graphics::Rect& frame) {
    return std::make_shared<Label>(Key{}, frame);
}

Label::Label(const graphics::Rect& frame) : View(frame) {
    // Labels start non-interactive, so touches do not stop on them unless this is set back to
    // true.
    isUserInteractionEnabled = false;
}

void Label::setText(std::optional<std::string> text) {
    text_ = std::move(text);
    attributedText_.reset();
    setNeedsLayout();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    attributedText_ = std::move(text);
    text_ = attributedText_ ? std::optional(attributedText_->string()) : std::nullopt;
    setNeedsLayout();
}

void Label::setFont(const Font& font) {
    font_ = font;
    setNeedsLayout();
}

void Label::setNumberOfLines(int lines) {
    // A negative count clamps to 0, the value for as many lines as the text needs.
    numberOfLines_ = std::max(0, lines);
    setNeedsLayout();
}

AttributedString Label::measuredText() const {
    if (attributedText_)
        return *attributedText_;
    return AttributedString(text_.value_or(""));
}

graphics::Size Label::sizeThatFits(graphics::Size size) const {
    const AttributedString text = measuredText();
    if (text.length() == 0)
        return {0, 0};
    // A single line is measured at width 0, which the header describes as unwrapped, so the text's
    // natural width is kept.
    const double width = numberOfLines_ == 1 ? 0 : size.width;
    graphics::Size fitted = boundingRect(text, font_, width).size;
    if (numberOfLines_ > 0) {
        // One line's height is taken from a single glyph. With a line height of 20 and 2 lines, a
        // text that wraps to 60 points is capped at 40.
        const double lineHeight = boundingRect("X", font_, 0).height();
        fitted.height = std::min(fitted.height, lineHeight * numberOfLines_);
    }
    return fitted;
}

graphics::Size Label::intrinsicContentSize() const {
    return sizeThatFits({0, 0});
}

} // namespace ui
