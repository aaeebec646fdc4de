/*
 * Runs the confirmation as a chain of main-queue delays: confirmText, then showInfo, then
 * revealInfo 0.1 s later, then hideInfo 2.5 s after that. The fade that hideInfo starts brings
 * back "funny" 0.3 s later. All visibility changes go through the static fade helper, which only
 * animates alpha.
 */
#include "Varnelo/browse/TextModalViewController.h"

#include "dispatch/Queue.h"
#include "services/AnimationView.h"
#include "services/VectorAnimation.h"
#include "ui/WeakSelf.h"

#include <cassert>

namespace varnelo {

std::shared_ptr<TextModalViewController> TextModalViewController::make() {
    return std::make_shared<TextModalViewController>(Key{});
}

TextModalViewController::TextModalViewController(Key) {
    registerAction(confirmAction, [this](const std::shared_ptr<ui::Responder>&) { confirmText(); });
    registerAction(dismissAction, [this](const std::shared_ptr<ui::Responder>&) { dismiss(true); });
}

void TextModalViewController::connect(Outlets outlets) {
    assert(dispatch::isMainThread());
    outlets_ = std::move(outlets);
}

void TextModalViewController::setDelegate(std::shared_ptr<TextModalDelegate> delegate) {
    assert(dispatch::isMainThread());
    delegate_ = std::move(delegate);
}

void TextModalViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    // The idle animation starts as soon as the view loads.
    setupAnimation(TextModalAnimation::funny);
}

void TextModalViewController::setupUI() {
    if (auto label = infoLabel())
        label->setAlpha(0);
    if (auto button = confirmButton())
        button->layer()->setCornerRadius(cornerRadius);
    if (auto container = modalContainer())
        container->layer()->setCornerRadius(cornerRadius);
}

void TextModalViewController::setupAnimation(TextModalAnimation kind) {
    const auto view = animatedView();
    // Without the animation view, no animation is set or played.
    if (!view)
        return;
    view->setAnimation(services::VectorAnimation::named(animationName(kind)));
    view->loopMode = services::LoopMode::loop;
    view->contentMode = ui::ContentMode::scaleAspectFit;
    // Opacity is restored here because hideInfo fades this view to 0. Without it, "funny" would
    // play invisibly.
    view->setAlpha(1);
    view->play();
}

void TextModalViewController::confirmText() {
    // Without a delegate, the field keeps its text and no "Added" is shown.
    if (!delegate_)
        return;
    const auto field = modalText();
    // A missing field sends an empty string.
    delegate_->didEnterText(field ? field->text() : std::string());
    showInfo(addedText, graphics::Color::systemGreen());
}

void TextModalViewController::showInfo(const std::string& text, graphics::Color color) {
    if (auto label = infoLabel()) {
        label->setText(text);
        label->textColor = color;
    }
    if (auto field = modalText())
        field->setText("");
    dispatch::Queue::main().asyncAfter(revealDelay,
                                       [self = ui::weakSelf(this).lock()] { self->revealInfo(); });
}

void TextModalViewController::revealInfo() {
    fade(infoLabel(), 1);
    // The animation switches to "successUploading" while the label fades in.
    setupAnimation(TextModalAnimation::success);
    dispatch::Queue::main().asyncAfter(hideDelay,
                                       [self = ui::weakSelf(this).lock()] { self->hideInfo(); });
}

void TextModalViewController::hideInfo() {
    fade(infoLabel(), 0);
    // This capture is weak, so if the modal is gone when the fade completes, "funny" is not
    // restored.
    fade(animatedView(), 0, [weak = ui::weakSelf(this)] {
        if (auto self = weak.lock())
            self->setupAnimation(TextModalAnimation::funny);
    });
}

void TextModalViewController::fade(const std::shared_ptr<ui::View>& view, double alpha,
                                   std::function<void()> completion) {
    // The completion is scheduled from inside the animation block, so it runs partway through
    // the fade rather than at its end.
    ui::View::animate(fadeDuration, [view, alpha, completion = std::move(completion)] {
        // With a null view, nothing fades, but the completion is still scheduled.
        if (view)
            view->setAlpha(alpha);
        if (completion)
            dispatch::Queue::main().asyncAfter(fadeCompletionDelay, completion);
    });
}

} // namespace varnelo
