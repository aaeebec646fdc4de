/*
 * Counts taps toward numberOfTapsRequired. It fails on too many fingers, on movement beyond
 * allowableMovement from where the touch began, or when the next tap is late. The wait for the
 * next tap is a delayed main-queue block that carries the generation current when it was
 * scheduled. Every touchesBegan and every reset bumps generation_, so a stale timer does nothing.
 */
#include "ui/TapGestureRecognizer.h"

#include "dispatch/Queue.h"
#include "ui/WeakSelf.h"

#include <cmath>

namespace ui {

std::shared_ptr<TapGestureRecognizer>
TapGestureRecognizer::make(const std::shared_ptr<Responder>& target, std::string action) {
    return makeWithTarget<TapGestureRecognizer>(Key{}, target, std::move(action));
}

bool TapGestureRecognizer::canBePreventedBy(const GestureRecognizer& other) const {
    const auto* tap = dynamic_cast<const TapGestureRecognizer*>(&other);
    // Only a tap recogniser needing fewer taps is refused, so a single tap never prevents a double
    // tap.
    return !(tap && tap->numberOfTapsRequired < numberOfTapsRequired);
}

void TapGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    ++generation_;
    // Extra fingers fail at once. Fewer are let through here, but touchesEnded demands the exact
    // count.
    if (static_cast<int>(touches.size()) > numberOfTouchesRequired) {
        setState(GestureRecognizerState::failed);
        return;
    }
    start_ = location(nullptr);
}

void TapGestureRecognizer::touchesMoved(const std::vector<Touch>&) {
    const auto now = location(nullptr);
    if (std::hypot(now.x - start_.x, now.y - start_.y) > allowableMovement)
        setState(GestureRecognizerState::failed);
}

void TapGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    if (static_cast<int>(touches.size()) != numberOfTouchesRequired) {
        setState(GestureRecognizerState::failed);
        return;
    }
    ++taps_;
    // Example: for a double tap, the first lift leaves taps_ at 1 and starts the wait. The second
    // touchesBegan bumps the generation, so that wait lapses harmlessly.
    if (taps_ >= numberOfTapsRequired)
        setState(GestureRecognizerState::recognized);
    else
        awaitNextTap();
}

void TapGestureRecognizer::awaitNextTap() {
    dispatch::Queue::main().asyncAfter(maximumTapInterval,
                                       [weak = weakSelf(this), generation = generation_] {
                                           auto self = weak.lock();
                                           if (self && self->generation_ == generation &&
                                               self->state() == GestureRecognizerState::possible)
                                               self->setState(GestureRecognizerState::failed);
                                       });
}

void TapGestureRecognizer::reset() {
    GestureRecognizer::reset();
    taps_ = 0;
    ++generation_;
}

} // namespace ui
