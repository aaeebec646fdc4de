/*
 * Decides when to ask the user for a rating and asks. appLaunched and userDidSignificantEvent
 * count into the user defaults and start the day count. isPromptDue reads those counters back
 * against the settings. showPromptIfNeeded then either fires the system review request or presents
 * an alert whose three answers write the outcome back to the defaults. Times are stored as seconds
 * since 1970 and read back in days through the injected wall clock.
 */
#include "services/RatingPrompt.h"

#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "foundation/UserDefaults.h"
#include "services/ReviewRequest.h"
#include "ui/AlertController.h"

#include <cassert>

namespace services {
namespace {

constexpr double secondsPerDay = 24 * 60 * 60;

double secondsSince1970(std::chrono::system_clock::time_point time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

} // namespace

RatingPrompt& RatingPrompt::shared() {
    // Kept in a static shared_ptr for the life of the process, so weak_from_this in whenAnswered
    // always finds an owner.
    static const auto prompt = make(foundation::UserDefaults::standard());
    return *prompt;
}

std::shared_ptr<RatingPrompt> RatingPrompt::make(foundation::UserDefaults& defaults,
                                                 WallClock now) {
    return std::make_shared<RatingPrompt>(Key{}, defaults, std::move(now));
}

RatingPrompt::RatingPrompt(Key, foundation::UserDefaults& defaults, WallClock now)
    : defaults_(defaults), now_(std::move(now)) {}

std::chrono::system_clock::time_point RatingPrompt::mainClockWallTime() {
    // Both statics are fixed on the first call; afterwards only dispatch time elapsed since then
    // moves the result, so a manual main clock controls the days.
    static const auto wallStart = std::chrono::system_clock::now();
    static const double clockStart = dispatch::clock().now();
    const auto elapsed = std::chrono::duration<double>(dispatch::clock().now() - clockStart);
    return wallStart + std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed);
}

void RatingPrompt::appLaunched() {
    assert(dispatch::isMainThread());
    startDaysIfNeeded();
    increment(useCountKey);
}

void RatingPrompt::userDidSignificantEvent() {
    assert(dispatch::isMainThread());
    startDaysIfNeeded();
    increment(significantEventCountKey);
}

// Order: a stored answer ends it for good; then the days since first use; then launches or events,
// where either one reaching its threshold is enough; finally any reminder delay. With the
// defaults, 30 days and 5 launches but 20 significant events is due.
bool RatingPrompt::isPromptDue() const {
    if (defaults_.boolForKey(ratedKey) || defaults_.boolForKey(declinedKey))
        return false;
    if (!defaults_.objectForKey(firstUseDateKey) ||
        daysSince(firstUseDateKey) < settings.daysUntilPrompt)
        return false;
    if (defaults_.integerForKey(useCountKey) < settings.usesUntilPrompt &&
        defaults_.integerForKey(significantEventCountKey) < settings.significantEventsUntilPrompt)
        return false;
    return !defaults_.objectForKey(reminderDateKey) ||
           daysSince(reminderDateKey) >= settings.daysBeforeReminding;
}

void RatingPrompt::showPromptIfNeeded(
    const std::shared_ptr<ui::ViewController>& presentingController) {
    assert(dispatch::isMainThread());
    // A visible alert blocks a second one; a prompt that is not due records nothing.
    if (hasAlertUp() || !isPromptDue())
        return;
    if (settings.prefersSystemReviewDialog) {
        // The system's dialog reports nothing back, so it counts as "remind me later".
        ReviewRequest::requestReview();
        rememberReminder();
        return;
    }
    // With no controller nothing is shown and nothing is recorded, so the prompt stays due.
    if (presentingController)
        presentAlert(presentingController);
}

std::string RatingPrompt::alertTitle() const {
    return "Rate " + displayName();
}

std::string RatingPrompt::alertMessage() const {
    return "If you enjoy using " + displayName() +
           ", would you mind taking a moment to rate it? It won't take more than a minute. "
           "Thanks for your support!";
}

std::string RatingPrompt::rateButtonTitle() const {
    return "Rate " + displayName();
}

void RatingPrompt::startDaysIfNeeded() {
    if (!defaults_.objectForKey(firstUseDateKey))
        defaults_.set(firstUseDateKey, secondsSince1970(now_()));
}

void RatingPrompt::increment(const char* key) {
    defaults_.set(key, defaults_.integerForKey(key) + 1);
}

double RatingPrompt::daysSince(const char* key) const {
    // Example: now at 1,000,000 s and a stored 913,600 s gives 86,400 / 86,400 = 1 day.
    return (secondsSince1970(now_()) - defaults_.doubleForKey(key)) / secondsPerDay;
}

// An alert that is gone, or no longer has a presenting controller, no longer counts as up.
bool RatingPrompt::hasAlertUp() const {
    const auto alert = alert_.lock();
    return alert && alert->presentingViewController();
}

void RatingPrompt::presentAlert(const std::shared_ptr<ui::ViewController>& presentingController) {
    auto alert = ui::AlertController::make(alertTitle(), alertMessage());
    // The actions are added rate, remind (when enabled), decline, in that order, and decline uses
    // the cancel style.
    alert->addAction(ui::AlertAction::make(rateButtonTitle(), ui::AlertAction::Style::normal,
                                           whenAnswered(&RatingPrompt::rate)));
    if (settings.showsRemindButton)
        alert->addAction(ui::AlertAction::make(remindButtonTitle, ui::AlertAction::Style::normal,
                                               whenAnswered(&RatingPrompt::rememberReminder)));
    alert->addAction(ui::AlertAction::make(declineButtonTitle, ui::AlertAction::Style::cancel,
                                           whenAnswered(&RatingPrompt::decline)));
    alert_ = alert;
    presentingController->present(alert, true);
}

// The alert may outlive the prompt that made it.
std::function<void(ui::AlertAction&)> RatingPrompt::whenAnswered(void (RatingPrompt::*answer)()) {
    // The capture is weak, so the alert's actions never keep the prompt alive; an answer given
    // after the prompt is gone is dropped.
    return [weak = weak_from_this(), answer](ui::AlertAction&) {
        if (const auto self = weak.lock())
            (self.get()->*answer)();
    };
}

void RatingPrompt::rememberReminder() {
    // Overwrites any earlier reminder, so the delay restarts from the latest answer.
    defaults_.set(reminderDateKey, secondsSince1970(now_()));
}

void RatingPrompt::rate() {
    // Marked rated before the store callback runs, so the prompt is never due again even if
    // nothing opens.
    defaults_.set(ratedKey, true);
    if (openStorePage)
        openStorePage(settings.appStoreIdentifier);
}

void RatingPrompt::decline() {
    defaults_.set(declinedKey, true);
}

std::string RatingPrompt::displayName() const {
    return settings.appName.empty() ? "this app" : settings.appName;
}

} // namespace services
