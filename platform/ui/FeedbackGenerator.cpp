/*
 * No haptic is physical. Each generator call builds a HapticEvent and appends it to one
 * function-local static log, stamped with the main clock's current time. HapticLog reads and
 * clears that log.
 */
#include "ui/FeedbackGenerator.h"

#include "dispatch/Clock.h"

#include <algorithm>

namespace ui {
namespace {

std::vector<HapticEvent>& log() {
    static std::vector<HapticEvent> events;
    return events;
}

} // namespace

const std::vector<HapticEvent>& HapticLog::events() {
    return log();
}

void HapticLog::clear() {
    log().clear();
}

void HapticLog::record(HapticEvent event) {
    // The time is stamped here, so any time a caller set on the event is overwritten.
    event.time = dispatch::clock().now();
    log().push_back(event);
}

std::shared_ptr<ImpactFeedbackGenerator> ImpactFeedbackGenerator::make(ImpactStyle style) {
    return std::make_shared<ImpactFeedbackGenerator>(Key{}, style);
}

void ImpactFeedbackGenerator::impactOccurred(double intensity) {
    HapticEvent event;
    event.kind = HapticEvent::Kind::impact;
    event.impactStyle = style_;
    // Out-of-range intensities are clamped rather than rejected: 1.5 logs 1, and -0.2 logs 0.
    event.intensity = std::clamp(intensity, 0.0, 1.0);
    HapticLog::record(event);
}

std::shared_ptr<NotificationFeedbackGenerator> NotificationFeedbackGenerator::make() {
    return std::make_shared<NotificationFeedbackGenerator>(Key{});
}

void NotificationFeedbackGenerator::notificationOccurred(NotificationFeedbackType type) {
    HapticEvent event;
    event.kind = HapticEvent::Kind::notification;
    event.notificationType = type;
    HapticLog::record(event);
}

std::shared_ptr<SelectionFeedbackGenerator> SelectionFeedbackGenerator::make() {
    return std::make_shared<SelectionFeedbackGenerator>(Key{});
}

// A selection event carries no style or type, and its intensity stays at the default of 1.
void SelectionFeedbackGenerator::selectionChanged() {
    HapticEvent event;
    event.kind = HapticEvent::Kind::selection;
    HapticLog::record(event);
}

} // namespace ui
