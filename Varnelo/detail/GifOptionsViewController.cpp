#include "Varnelo/detail/GifOptionsViewController.h"

namespace varnelo {

std::shared_ptr<GifOptionsViewController> GifOptionsViewController::make() {
    return std::make_shared<GifOptionsViewController>(Key{});
}

GifOptionsViewController::GifOptionsViewController(Key) {
    registerAction(exitAction, [this](const std::shared_ptr<ui::Responder>& sender) {
        didTapExitButton(sender);
    });
}

void GifOptionsViewController::didTapExitButton(const std::shared_ptr<ui::Responder>&) {
    dismiss(true);
}

} // namespace varnelo
