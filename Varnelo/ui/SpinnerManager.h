#pragma once

#include "services/ProgressOverlayState.h"

#include <optional>
#include <string>

namespace varnelo {

// A front for the progress overlay: a spinner with a status text, optionally on a dark mask,
// and its dismissal. It keeps no state; the overlay's style it sets stays for every later user
// of the overlay. Every call may come from any thread; styling, showing and hiding take effect
// later on the main queue, in the order of the calls.
class SpinnerManager {
public:
    // Made on first use and kept for the life of the process.
    static SpinnerManager& shared();

    SpinnerManager(const SpinnerManager&) = delete;
    SpinnerManager& operator=(const SpinnerManager&) = delete;

    // With a background, first styles the overlay on the main queue, right before it shows:
    // black mask, white content on a clear box, and a background layer of black at 0.8.
    // Returns at once the display this show will be.
    services::ProgressOverlayDisplay show(const std::string& status, bool withBackground);
    // Dismisses the overlay after the delay in seconds (none: at once), or at once when
    // `immediately` is set whatever the delay.
    void hide(std::optional<double> after = std::nullopt, bool immediately = false);
    // Dismisses at once, but only while `shown` is still the overlay's latest display: never
    // what someone else showed afterwards.
    void hideDisplay(services::ProgressOverlayDisplay shown);

private:
    SpinnerManager() = default;
};

} // namespace varnelo
