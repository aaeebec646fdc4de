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

void SpinnerManager::show(const std::string& status, bool withBackground) {
    dispatch::Queue::main().async([status, withBackground] {
        const auto& overlay = services::ProgressOverlay::shared();
        if (withBackground)
            applyDarkStyle(*overlay);
        overlay->show(status);
    });
}

void SpinnerManager::hide(std::optional<double> after, bool immediately) {
    const double delay = immediately ? 0 : after.value_or(0);
    dispatch::Queue::main().async([delay] { services::ProgressOverlay::shared()->dismiss(delay); });
}

} // namespace varnelo
