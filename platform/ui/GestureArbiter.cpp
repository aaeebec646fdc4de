/*
 * Referees the recognisers of one touch sequence. begin collects them from the hit view outward,
 * deliver passes touches to those still tracking, and request judges every state change a
 * recogniser asks for. A granted recognition goes through recognize, which fails the possible
 * recognisers it prevents or that wait on it. A recognition that must wait is parked in waiting_
 * with pending_ set, until settlePending or breakWaitingCycle releases or fails it. fail and
 * finish gather done recognisers in finished_, which resetFinished returns to possible once
 * inSequence_ is false, so each begin needs a matching end.
 */
#include "ui/GestureArbiter.h"

#include "ui/View.h"

#include <algorithm>
#include <utility>

namespace ui {

using State = GestureRecognizerState;

namespace {

// Ended counts as active: until it is reset, a recogniser that ended still blocks others in
// isBlocked.
bool isActive(State state) {
    return state == State::began || state == State::changed || state == State::ended;
}

// The terminal states, the ones resetFinished returns to possible.
bool isFinished(State state) {
    return state == State::ended || state == State::cancelled || state == State::failed;
}

// Matches by address, so a caller holding only a reference can drop its entry; nothing happens
// when it is absent.
void erase(std::vector<std::shared_ptr<GestureRecognizer>>& list, const GestureRecognizer& item) {
    std::erase_if(list, [&](const auto& entry) { return entry.get() == &item; });
}

} // namespace

// Participants come first, nearest the hit view first, then waiting and lingering recognisers not
// already present (compared by pointer); breakWaitingCycle relies on this order to pick the
// nearest stuck recogniser.
std::vector<std::shared_ptr<GestureRecognizer>> GestureArbiter::everyone() const {
    std::vector<std::shared_ptr<GestureRecognizer>> all = participants_;
    for (const auto* list : {&waiting_, &lingering_}) {
        for (const auto& recognizer : *list) {
            if (std::find(all.begin(), all.end(), recognizer) == all.end())
                all.push_back(recognizer);
        }
    }
    return all;
}

void GestureArbiter::begin(const std::shared_ptr<View>& hit, const std::vector<Touch>& touches) {
    // Starting while a sequence is open ends the old one first, so its finished recognisers are
    // reset and its possible ones linger.
    if (inSequence_)
        end();
    inSequence_ = true;
    touchesTaken_ = false;
    hitView_ = hit;
    participants_.clear();
    // Walking up the superview chain orders participants_ nearest first. Skipped are disabled
    // recognisers, held ones, ones finished but not yet reset, and ones whose delegate refuses the
    // first touch; touches must not be empty, since only touches.front() is offered.
    for (auto view = hit; view; view = view->superview()) {
        for (const auto& recognizer : view->gestureRecognizers()) {
            if (!recognizer->isEnabled() || recognizer->pending_ || isFinished(recognizer->state_))
                continue;
            auto asker = recognizer->delegate.lock();
            if (asker && !asker->shouldReceiveTouch(*recognizer, touches.front()))
                continue;
            participants_.push_back(recognizer);
        }
    }
}

void GestureArbiter::deliver(TouchPhase phase, const std::vector<Touch>& touches) {
    // A copy is iterated so that re-entry from a touch handler cannot disturb the loop; held
    // recognisers and those already ended receive no touches.
    for (const auto& recognizer : std::vector(participants_)) {
        const State state = recognizer->state_;
        const bool tracking =
            state == State::possible || state == State::began || state == State::changed;
        if (tracking && !recognizer->pending_)
            recognizer->receive(phase, touches);
    }
}

void GestureArbiter::end() {
    // Cleared first so that any finish from here on resets at once, and a later recognition no
    // longer takes touches.
    inSequence_ = false;
    for (const auto& recognizer : participants_) {
        // A possible recogniser that is not held stays in lingering_, so everyone() still counts
        // it for isBlocked and isWaiting in later sequences.
        const bool stillPossible = recognizer->state_ == State::possible && !recognizer->pending_;
        if (stillPossible &&
            std::find(lingering_.begin(), lingering_.end(), recognizer) == lingering_.end())
            lingering_.push_back(recognizer);
    }
    resetFinished();
    participants_.clear();
}

void GestureArbiter::request(GestureRecognizer& recognizer, State state) {
    // keepAlive holds the recogniser while the actions and fails below may drop its last other
    // owner.
    auto keepAlive = std::static_pointer_cast<GestureRecognizer>(recognizer.shared_from_this());
    // A held recogniser's outcome is already decided: only a failed or cancelled request changes
    // it (by failing it), anything else is ignored.
    if (recognizer.pending_) {
        if (state == State::failed || state == State::cancelled)
            fail(recognizer);
        return;
    }
    switch (recognizer.state_) {
    case State::possible:
        // From possible, began and ended are recognitions: refused if a delegate or the hit view
        // vetoes or an active recogniser blocks it, held if it must wait for an undecided one,
        // granted otherwise. changed from possible is ignored.
        if (state == State::began || state == State::ended) {
            if (!mayBegin(recognizer) || isBlocked(recognizer)) {
                fail(recognizer);
            } else if (isWaiting(recognizer)) {
                recognizer.pending_ = state;
                waiting_.push_back(keepAlive);
                breakWaitingCycle();
            } else {
                recognize(recognizer, state);
            }
        } else if (state == State::failed || state == State::cancelled) {
            fail(recognizer);
        }
        break;
    case State::began:
    case State::changed:
        if (state == State::possible || state == State::began)
            break;
        // A running gesture cannot fail, so failed becomes cancelled. For example, requesting
        // failed while changed gives cancelled, one action, then finish.
        recognizer.state_ = state == State::failed ? State::cancelled : state;
        recognizer.sendActions();
        if (isFinished(recognizer.state_))
            finish(recognizer);
        break;
    // Terminal states ignore every request until reset.
    case State::ended:
    case State::cancelled:
    case State::failed:
        break;
    }
}

// Both the recogniser's delegate and the hit view must agree; without a live hit view only the
// delegate counts.
bool GestureArbiter::mayBegin(GestureRecognizer& recognizer) {
    if (auto asker = recognizer.delegate.lock();
        asker && !asker->gestureRecognizerShouldBegin(recognizer))
        return false;
    const auto hit = hitView_.lock();
    return !hit || hit->gestureRecognizerShouldBegin(recognizer);
}

// Blocked by another recogniser that has begun, changed or ended: either this one needed it to
// fail, which can no longer happen, or it prevents this one and neither delegate allows both at
// once.
bool GestureArbiter::isBlocked(GestureRecognizer& recognizer) {
    for (const auto& other : everyone()) {
        if (other.get() == &recognizer || !isActive(other->state_))
            continue;
        if (recognizer.requiresFailureOf(*other))
            return true;
        if (other->canPrevent(recognizer) && recognizer.canBePreventedBy(*other) &&
            !recognizer.allowsSimultaneously(*other))
            return true;
    }
    return false;
}

// Waits while any recogniser it needs to fail is still possible; one that has failed or recognised
// no longer holds it.
bool GestureArbiter::isWaiting(GestureRecognizer& recognizer) {
    for (const auto& other : everyone()) {
        if (other.get() == &recognizer)
            continue;
        const bool undecided = other->state_ == State::possible;
        if (undecided && recognizer.requiresFailureOf(*other))
            return true;
    }
    return false;
}

void GestureArbiter::recognize(GestureRecognizer& recognizer, State state) {
    // The state is set first, so waiters that settlePending re-checks after the fails below see
    // this recogniser as active.
    recognizer.state_ = state;
    erase(lingering_, recognizer);
    // Only undecided recognisers are failed: those this one prevents unless either allows both,
    // and those that require this one to fail.
    for (const auto& other : everyone()) {
        if (other.get() == &recognizer || other->state_ != State::possible)
            continue;
        const bool prevented = recognizer.canPrevent(*other) &&
                               other->canBePreventedBy(recognizer) &&
                               !other->allowsSimultaneously(recognizer);
        if (prevented || other->requiresFailureOf(recognizer))
            fail(*other);
    }
    // Only a recognition inside a sequence takes the view's touches; one released after end does
    // not.
    if (recognizer.cancelsTouchesInView && inSequence_)
        touchesTaken_ = true;
    recognizer.sendActions();
    // A discrete recognition (ended) finishes at once; a began one stays active for its later
    // changes.
    if (isFinished(recognizer.state_))
        finish(recognizer);
}

void GestureArbiter::fail(GestureRecognizer& recognizer) {
    // keepAlive matters because the erases drop shared pointers that may be the last ones.
    // settlePending runs afterwards, since a waiter that needed this recogniser to fail may now go
    // ahead.
    auto keepAlive = recognizer.shared_from_this();
    recognizer.state_ = State::failed;
    recognizer.pending_.reset();
    erase(waiting_, recognizer);
    erase(lingering_, recognizer);
    settlePending();
    finish(recognizer);
}

// Queued once only; outside a sequence it is reset straight away, inside one it waits for end.
void GestureArbiter::finish(GestureRecognizer& recognizer) {
    auto shared = std::static_pointer_cast<GestureRecognizer>(recognizer.shared_from_this());
    if (std::find(finished_.begin(), finished_.end(), shared) == finished_.end())
        finished_.push_back(std::move(shared));
    if (!inSequence_)
        resetFinished();
}

void GestureArbiter::settlePending() {
    // A copy is iterated because recognize and fail change waiting_; a waiter released earlier in
    // the pass has no pending_ and is skipped. Each waiter is failed if now blocked, released if
    // nothing it needs is still possible, and otherwise kept.
    for (const auto& waiter : std::vector(waiting_)) {
        if (!waiter->pending_)
            continue;
        if (isBlocked(*waiter)) {
            fail(*waiter);
        } else if (!isWaiting(*waiter)) {
            const State state = *waiter->pending_;
            waiter->pending_.reset();
            erase(waiting_, *waiter);
            recognize(*waiter, state);
        }
    }
    breakWaitingCycle();
}

bool GestureArbiter::waitsOn(GestureRecognizer& waiter, GestureRecognizer& other) {
    // One edge of the wait graph: waiter needs other to fail, and other is still possible.
    return &other != &waiter && other.state_ == State::possible && waiter.requiresFailureOf(other);
}

std::vector<std::shared_ptr<GestureRecognizer>> GestureArbiter::deadlocked() {
    // Fixed point: example, A waits on B, B on A, and C waits on a possible D that is not held; C
    // is dropped in the first pass and A and B remain.
    std::vector<std::shared_ptr<GestureRecognizer>> stuck = waiting_;
    const auto all = everyone();
    // Drop every waiter that waits on someone still free to decide, until none is left to drop:
    // the rest wait only on each other.
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (const auto& waiter : std::vector(stuck)) {
            const bool releasable = std::any_of(all.begin(), all.end(), [&](const auto& other) {
                const bool inStuck = std::find(stuck.begin(), stuck.end(), other) != stuck.end();
                return !inStuck && waitsOn(*waiter, *other);
            });
            if (releasable) {
                erase(stuck, *waiter);
                dropped = true;
            }
        }
    }
    return stuck;
}

void GestureArbiter::breakWaitingCycle() {
    // Releases only the first stuck recogniser in everyone() order. Its recognize or fail may
    // reach settlePending, which calls this again for any cycle left.
    const auto stuck = deadlocked();
    if (stuck.empty())
        return;
    // Held recognisers take no touches, so no one in the cycle can fail by itself: the one
    // nearest the hit view recognises, which fails the others waiting on it.
    for (const auto& candidate : everyone()) {
        if (std::find(stuck.begin(), stuck.end(), candidate) == stuck.end())
            continue;
        const State state = *candidate->pending_;
        candidate->pending_.reset();
        erase(waiting_, *candidate);
        if (isBlocked(*candidate))
            fail(*candidate);
        else
            recognize(*candidate, state);
        return;
    }
}

void GestureArbiter::resetFinished() {
    // exchange empties finished_ before resetting, so a reset() that finishes another recogniser
    // queues it afresh instead of changing the list being walked; entries no longer in a terminal
    // state are skipped.
    for (const auto& recognizer : std::exchange(finished_, {})) {
        if (!isFinished(recognizer->state_))
            continue;
        recognizer->state_ = State::possible;
        recognizer->pending_.reset();
        recognizer->touches_.clear();
        // Base fields are cleared before the subclass hook runs.
        recognizer->reset();
    }
}

} // namespace ui
