#include "Varnelo/ui/SpinnerManager.h"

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

// The overlay queues its own work in call order, so calling it directly keeps the order of these
// calls and lets a show name its display at once.
services::ProgressOverlayDisplay SpinnerManager::show(const std::string& status,
                                                      bool withBackground) {
    const auto& overlay = services::ProgressOverlay::shared();
    if (withBackground)
        applyDarkStyle(*overlay);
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
