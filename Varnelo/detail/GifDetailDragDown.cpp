/*
 * Lets the user drag the whole screen down to dismiss it. A vertical pan moves the root view down
 * by the finger's distance from where the pan began. A release beyond dismissDragDistance
 * dismisses the screen; a shorter one animates the view back to the top. Pans are ignored while a
 * text overlay is being moved or typed into.
 */
#include "Varnelo/detail/GifDetailViewController.h"
#include "ui/PanGestureRecognizer.h"

#include <utility>

namespace varnelo {

void GifDetailViewController::dismissDidTap(const std::shared_ptr<ui::Responder>&) {
    dismiss(true);
}

void GifDetailViewController::panGestureRecognizerHandler(ui::PanGestureRecognizer& recognizer) {
    // isMoving_ and isTyping_ are set by the text overlay code, so a drag on a text or the
    // keyboard never moves the screen.
    if (isMoving_ || isTyping_)
        return;
    const auto root = view();
    const graphics::Point touch = recognizer.location(nullptr);
    // The offset is in window coordinates, and positive means down. For example, a pan that began
    // at y 100 and is now at 250 puts the root view's top at 150.
    const double offset = touch.y - initialTouchPoint_.y;
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::began:
        initialTouchPoint_ = touch;
        dragAccepted_ = true;
        break;
    case ui::GestureRecognizerState::changed:
        // An upward drag leaves the frame at its last downward position instead of lifting the
        // view above the top.
        if (!dragAccepted_ || offset <= 0)
            break;
        root->setFrame(
            graphics::Rect::make(0, offset, root->frame().width(), root->frame().height()));
        ui::View::animate(dragAnimationDuration, [root] { root->layoutIfNeeded(); });
        break;
    case ui::GestureRecognizerState::ended:
    case ui::GestureRecognizerState::cancelled:
        // std::exchange clears the flag and reports whether a drag was under way, so an end with
        // no accepted began does nothing.
        if (!std::exchange(dragAccepted_, false))
            break;
        // A cancelled pan is judged like an ended one, and only a release strictly past the
        // distance dismisses.
        if (offset > dismissDragDistance) {
            dismiss(true);
            break;
        }
        ui::View::animate(dragAnimationDuration, [root] {
            root->setFrame(
                graphics::Rect::make(0, 0, root->frame().width(), root->frame().height()));
            root->layoutIfNeeded();
        });
        break;
    default:
        break;
    }
}

} // namespace varnelo
