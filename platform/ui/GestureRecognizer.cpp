/*
 * Implements the recogniser side of arbitration. Subclasses move state through setState, which
 * hands each request to the window's arbiter or, off screen, applies it directly. The arbiter
 * drives receive with touches and calls sendActions on each transition it grants. Targets and
 * required-failure links are held weakly. requiresFailureOf and allowsSimultaneously merge
 * explicit links with both delegates' answers for the arbiter.
 */
#include "ui/GestureRecognizer.h"

#include "ui/View.h"
#include "ui/Window.h"

#include <algorithm>

namespace ui {

void GestureRecognizer::addTarget(const std::shared_ptr<Responder>& target, std::string action) {
    // Duplicates are kept, so adding the same pair twice sends the action twice.
    targets_.push_back({target, std::move(action)});
}

void GestureRecognizer::removeTarget(const Responder* target, const std::string& action) {
    std::erase_if(targets_, [&](const Target& entry) {
        // An empty action removes every action of the target; entries whose target is gone match a
        // null target.
        return entry.target.lock().get() == target && (action.empty() || entry.action == action);
    });
}

// Disabling goes through setState so the arbiter hears of it: a running gesture is cancelled, an
// undecided one fails, and finished states wait for reset. Enabling only sets the flag.
void GestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled)
        return;
    if (state_ == GestureRecognizerState::began || state_ == GestureRecognizerState::changed)
        setState(GestureRecognizerState::cancelled);
    else if (state_ == GestureRecognizerState::possible)
        setState(GestureRecognizerState::failed);
}

void GestureRecognizer::requireToFail(const std::shared_ptr<GestureRecognizer>& other) {
    requiredToFail_.push_back(other);
}

graphics::Point GestureRecognizer::location(const View* inView) const {
    if (touches_.empty())
        return {};
    // Averages window positions: touches at (0,0) and (10,20) give (5,10), which is then converted
    // into inView.
    graphics::Point sum;
    for (const auto& touch : touches_) {
        sum.x += touch.locationInWindow.x;
        sum.y += touch.locationInWindow.y;
    }
    const auto count = static_cast<double>(touches_.size());
    const graphics::Point centroid{sum.x / count, sum.y / count};
    return inView ? inView->convertFromWindow(centroid) : centroid;
}

// A base recogniser may prevent, and be prevented by, any other; the arbiter still checks
// allowsSimultaneously.
bool GestureRecognizer::canPrevent(const GestureRecognizer&) const {
    return true;
}

bool GestureRecognizer::canBePreventedBy(const GestureRecognizer&) const {
    return true;
}

void GestureRecognizer::setState(GestureRecognizerState state) {
    // keepAlive holds the recogniser in case the arbiter drops its last owner during the request.
    auto keepAlive = shared_from_this();
    const auto owner = view();
    if (auto window = owner ? owner->window() : nullptr) {
        window->gestureArbiter().request(*this, state);
        return;
    }
    // Off screen there is no one to arbitrate with.
    state_ = state;
    // Off screen every state except possible and failed sends an action, with no waiting or
    // preventing.
    if (state != GestureRecognizerState::possible && state != GestureRecognizerState::failed)
        sendActions();
}

void GestureRecognizer::sendActions() {
    // self is passed to each action as sender and keeps the recogniser alive through the loop.
    auto self = shared_from_this();
    // Copied: an action may add or remove targets.
    for (const auto& entry : std::vector(targets_)) {
        if (auto target = entry.target.lock())
            target->perform(entry.action, self);
    }
}

void GestureRecognizer::receive(TouchPhase phase, const std::vector<Touch>& touches) {
    auto keepAlive = shared_from_this();
    // Stored before the handler runs, so touches() and location() inside it see the current set.
    touches_ = touches;
    switch (phase) {
    case TouchPhase::began:
        touchesBegan(touches);
        break;
    case TouchPhase::moved:
    // A stationary touch is handled as a move.
    case TouchPhase::stationary:
        touchesMoved(touches);
        break;
    case TouchPhase::ended:
        touchesEnded(touches);
        break;
    case TouchPhase::cancelled:
        touchesCancelled(touches);
        // Whatever the subclass did, a cancelled sequence ends the gesture.
        if (state_ == GestureRecognizerState::began || state_ == GestureRecognizerState::changed)
            setState(GestureRecognizerState::cancelled);
        else if (state_ == GestureRecognizerState::possible && !pending_)
            setState(GestureRecognizerState::failed);
        break;
    }
}

// True if an explicit link names other, if this delegate asks for it, or if other's delegate says
// other must fail first; expired links never match.
bool GestureRecognizer::requiresFailureOf(GestureRecognizer& other) {
    const bool explicitly =
        std::any_of(requiredToFail_.begin(), requiredToFail_.end(),
                    [&](const auto& weak) { return weak.lock().get() == &other; });
    if (explicitly)
        return true;
    if (auto asker = delegate.lock(); asker && asker->shouldRequireFailureOf(*this, other))
        return true;
    auto otherAsker = other.delegate.lock();
    return otherAsker && otherAsker->shouldBeRequiredToFailBy(other, *this);
}

bool GestureRecognizer::allowsSimultaneously(GestureRecognizer& other) {
    // A yes from either delegate is enough.
    if (auto asker = delegate.lock(); asker && asker->shouldRecognizeSimultaneously(*this, other))
        return true;
    auto otherAsker = other.delegate.lock();
    return otherAsker && otherAsker->shouldRecognizeSimultaneously(other, *this);
}

void GestureRecognizer::moveContinuous(bool pastThreshold) {
    // Once past possible, every move is a change whatever the threshold; from possible, only a
    // move past the threshold begins the gesture.
    if (state() != GestureRecognizerState::possible)
        setState(GestureRecognizerState::changed);
    else if (pastThreshold)
        setState(GestureRecognizerState::began);
}

void GestureRecognizer::endContinuous() {
    // A state still possible means the gesture never began, so lifting fails it.
    setState(state() == GestureRecognizerState::possible ? GestureRecognizerState::failed
                                                         : GestureRecognizerState::ended);
}

} // namespace ui
