#pragma once

#include <string>

namespace services {

// When and how the rating prompt asks. Day counts may be fractional.
struct RatingPromptSettings {
    // The app's identifier in the store, handed to openStorePage.
    std::string appStoreIdentifier;
    // Days since the first launch before the first prompt.
    double daysUntilPrompt = 30;
    // Launches before the prompt; or else significant events before the prompt.
    int usesUntilPrompt = 20;
    int significantEventsUntilPrompt = 20;
    // Days after "Remind me later" (or a system review request) before asking again.
    double daysBeforeReminding = 1;
    // Whether the alert offers "Remind me later".
    bool showsRemindButton = true;
    // The name the alert's texts use; empty means "this app".
    std::string appName;
    // Asks through the system's review request instead of the alert.
    bool prefersSystemReviewDialog = false;

    bool operator==(const RatingPromptSettings&) const = default;
};

} // namespace services
