#pragma once

#include "services/RatingPromptSettings.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace foundation {
class UserDefaults;
}
namespace ui {
class AlertAction;
class AlertController;
class ViewController;
} // namespace ui

namespace services {

// Asks the user to rate the app once they have used it for a while. Its counters (first
// launch, launches, significant events, the reminder date and the answer) live in the user
// defaults, so they carry across launches. The prompt is due when the days since the first
// launch are reached and either the launches or the significant events are reached, no
// reminder delay is running, and the user has neither rated nor declined. Main queue only.
class RatingPrompt : public std::enable_shared_from_this<RatingPrompt> {
    struct Key {
        explicit Key() = default;
    };

public:
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr const char* firstUseDateKey = "RatingPromptFirstUseDate";
    static constexpr const char* useCountKey = "RatingPromptUseCount";
    static constexpr const char* significantEventCountKey = "RatingPromptSignificantEventCount";
    static constexpr const char* reminderDateKey = "RatingPromptReminderDate";
    static constexpr const char* ratedKey = "RatingPromptRated";
    static constexpr const char* declinedKey = "RatingPromptDeclined";

    // The process-wide prompt on the standard user defaults and mainClockWallTime.
    static RatingPrompt& shared();
    // The defaults must outlive the prompt.
    static std::shared_ptr<RatingPrompt> make(foundation::UserDefaults& defaults,
                                              WallClock now = mainClockWallTime);
    RatingPrompt(Key, foundation::UserDefaults& defaults, WallClock now);

    // The time of day when the main clock was first read, moved on with the main clock, so
    // that days pass as the main clock (and a test's manual clock) says.
    static std::chrono::system_clock::time_point mainClockWallTime();

    RatingPromptSettings settings;

    // Counts a launch; the first one also starts the days.
    void appLaunched();
    // Counts a significant event (the first one starts the days when no launch did).
    void userDidSignificantEvent();
    [[nodiscard]] bool isPromptDue() const;
    // When the prompt is due, asks: through the system's review request when preferred,
    // otherwise with an alert presented on the controller. Does nothing while its alert is up.
    void showPromptIfNeeded(const std::shared_ptr<ui::ViewController>& presentingController);

    // The alert's texts and the answers it offers.
    [[nodiscard]] std::string alertTitle() const;
    [[nodiscard]] std::string alertMessage() const;
    [[nodiscard]] std::string rateButtonTitle() const;
    static constexpr const char* remindButtonTitle = "Remind me later";
    static constexpr const char* declineButtonTitle = "No, Thanks";

    // What "Rate" does after marking the app rated: opens the store page of the identifier.
    // The platform has no store, so nothing opens unless a front end sets this.
    std::function<void(const std::string& appStoreIdentifier)> openStorePage;

private:
    void startDaysIfNeeded();
    void increment(const char* key);
    [[nodiscard]] double daysSince(const char* key) const;
    [[nodiscard]] bool hasAlertUp() const;
    void presentAlert(const std::shared_ptr<ui::ViewController>& presentingController);
    std::function<void(ui::AlertAction&)> whenAnswered(void (RatingPrompt::*answer)());
    void rememberReminder();
    void rate();
    void decline();
    [[nodiscard]] std::string displayName() const;

    foundation::UserDefaults& defaults_;
    WallClock now_;
    std::weak_ptr<ui::AlertController> alert_;
};

} // namespace services
