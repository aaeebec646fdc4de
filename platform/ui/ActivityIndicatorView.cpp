/*
 * Builds the spinner at a fixed square size chosen by its style and keeps its hidden state in step
 * with the animating and hidesWhenStopped flags; a new indicator starts hidden because it is not
 * yet animating.
 */
#include "ui/ActivityIndicatorView.h"

namespace ui {

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::make(Style style) {
    return std::make_shared<ActivityIndicatorView>(Key{}, style);
}

// Large gives a 37 by 37 frame at the origin, medium 20 by 20.
ActivityIndicatorView::ActivityIndicatorView(Key, Style style)
    : View(graphics::Rect::make(0, 0, style == Style::large ? 37 : 20,
                                style == Style::large ? 37 : 20)),
      style(style) {
    setHidden(true);
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_)
        setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // Turning hiding on while stopped hides the view at once; turning it off shows it even when
    // stopped.
    setHidden(hides && !animating_);
}

} // namespace ui
