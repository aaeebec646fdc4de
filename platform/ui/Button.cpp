/*
 * Keeps per-state titles, title colours and images in maps and mirrors the current state's choices
 * into a title label and an image view, which are added as subviews on first use. Every setter and
 * each state change go through showCurrentState, which refreshes both subviews and asks for
 * layout; layoutSubviews then splits the bounds between image and title.
 */
#include "ui/Button.h"

#include <algorithm>

namespace ui {

std::shared_ptr<Button> Button::make(Type type, const graphics::Rect& frame) {
    // showCurrentState runs only after make_shared, once the button is shared, because it inserts
    // the subviews.
    auto button = std::make_shared<Button>(Key{}, type, frame);
    button->showCurrentState();
    return button;
}

Button::Button(Type type, const graphics::Rect& frame) : Control(frame), type_(type) {
    titleLabel_->textAlignment = TextAlignment::center;
}

void Button::setTitle(std::optional<std::string> title, ControlState state) {
    titles_[state] = std::move(title);
    showCurrentState();
}

std::optional<std::string> Button::title(ControlState state) const {
    auto found = titles_.find(state);
    // A state with no entry, or with an entry set to nullopt, falls back to the normal state's
    // title.
    if (found == titles_.end() || !found->second)
        found = titles_.find(ControlState::normal);
    return found == titles_.end() ? std::nullopt : found->second;
}

void Button::setTitleColor(std::optional<graphics::Color> color, ControlState state) {
    titleColors_[state] = color;
    showCurrentState();
}

graphics::Color Button::titleColor(ControlState state) const {
    for (const auto candidate : {state, ControlState::normal}) {
        const auto found = titleColors_.find(candidate);
        if (found != titleColors_.end() && found->second)
            return *found->second;
    }
    // With no colour for the state or for normal, a system button takes the tint colour and a
    // custom one white.
    return type_ == Type::system ? tintColor() : graphics::Color::white();
}

void Button::setImage(std::shared_ptr<const graphics::Image> image, ControlState state) {
    images_[state] = std::move(image);
    showCurrentState();
}

std::shared_ptr<const graphics::Image> Button::image(ControlState state) const {
    auto found = images_.find(state);
    if (found == images_.end() || !found->second)
        found = images_.find(ControlState::normal);
    return found == images_.end() ? nullptr : found->second;
}

void Button::stateDidChange() {
    showCurrentState();
}

void Button::attachContentViews() {
    // Added on first use rather than in the constructor, where the button is not yet shared,
    // so subclasses made by their own make() get them too.
    if (imageView_->superview())
        return;
    insertSubview(imageView_, 0);
    insertSubview(titleLabel_, 1);
}

void Button::showCurrentState() {
    attachContentViews();
    titleLabel_->setText(currentTitle());
    titleLabel_->textColor = titleColor(state());
    imageView_->setImage(currentImage());
    setNeedsLayout();
}

graphics::Size Button::intrinsicContentSize() const {
    const auto text = titleLabel_->intrinsicContentSize();
    const auto image = currentImage() ? currentImage()->size() : graphics::Size{};
    // Side by side: a 50×20 title and a 16×24 image give 66×24.
    return {text.width + image.width, std::max(text.height, image.height)};
}

graphics::Size Button::sizeThatFits(graphics::Size) const {
    return intrinsicContentSize();
}

void Button::layoutSubviews() {
    attachContentViews();
    // The image sits at the leading edge and the title takes the rest, as a plain button
    // places them; with only one of them it fills the button.
    const graphics::Rect area = bounds();
    // With bounds 100 wide and a 20-wide image: with a title, the image gets 0–20 and the title
    // 20–100; with the image alone, it fills all 100 and the title gets zero width; with no image
    // the title gets everything.
    const double imageWidth =
        !currentImage() ? 0 : (currentTitle() ? currentImage()->size().width : area.width());
    imageView_->setFrame(graphics::Rect::make(area.minX(), area.minY(), imageWidth, area.height()));
    titleLabel_->setFrame(graphics::Rect::make(area.minX() + imageWidth, area.minY(),
                                               area.width() - imageWidth, area.height()));
}

} // namespace ui
