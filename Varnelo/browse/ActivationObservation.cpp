/*
 * Holds at most one activation observer. start registers with the default notification center only
 * while no token is held. stop removes that registration and clears the token, so a later start
 * can register again.
 */
#include "Varnelo/browse/ActivationObservation.h"

#include "ui/Application.h"

namespace varnelo {

void ActivationObservation::start(std::function<void()> onActive) {
    if (token_)
        return;
    token_ = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::Application::didBecomeActiveNotification, nullptr, nullptr,
        [onActive = std::move(onActive)](const foundation::Notification&) { onActive(); });
}

void ActivationObservation::stop() {
    if (!token_)
        return;
    foundation::NotificationCenter::defaultCenter().removeObserver(*token_);
    token_.reset();
}

} // namespace varnelo
