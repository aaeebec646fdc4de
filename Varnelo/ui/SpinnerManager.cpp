#include "Varnelo/ui/SpinnerManager.h"

#include "dispatch/Queue.h"
#include "services/ProgressOverlay.h"

namespace varnelo {
namespace {

void applyDarkStyle(services::ProgressOverlay& overlay) {
    overlay.setDefaultMaskType(services::ProgressOverlayMaskType::black);
    overlay.setForegroundColor(graphics::Color::white());
    overlay.setBackgroundColor(graphics::Color::clear());
    overlay.setBackgroundLayerColor(graphics::Color::black().withAlphaComponent(0.8));
}

} // namespace

SpinnerManager& SpinnerManager::shared() {
    static SpinnerManager manager;
    return manager;
}

// The overlay applies a setting at once on the main thread, so the style is queued: a message
// queued just before keeps the style it was queued under. The show itself is called here, not
// from the queued styling, so it names its display at once and a dismissal asked for right
// after it still comes after it.
services::ProgressOverlayDisplay SpinnerManager::show(const std::string& status,
                                                      bool withBackground) {
    const auto& overlay = services::ProgressOverlay::shared();
    if (withBackground)
        dispatch::Queue::main().async([overlay] { applyDarkStyle(*overlay); });
    return overlay->show(status);
}

void SpinnerManager::hide(std::optional<double> after, bool immediately) {
    const double delay = immediately ? 0 : after.value_or(0);
    services::ProgressOverlay::shared()->dismiss(delay);
}

void SpinnerManager::hideDisplay(services::ProgressOverlayDisplay shown) {
    services::ProgressOverlay::shared()->dismissDisplay(shown);
}

} // namespace varnelo
