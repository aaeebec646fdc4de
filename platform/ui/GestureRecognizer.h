#pragma once

#include "graphics/Geometry.h"
#include "ui/Responder.h"
#include "ui/Touch.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class GestureRecognizer;
class View;

enum class GestureRecognizerState {
    possible,
    began,
    changed,
    ended,
    cancelled,
    failed,
    recognized = ended,
};

// What a recogniser asks before it acts. Every answer defaults to the platform's.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    virtual bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer& /*other*/) {
        return false;
    }
    virtual bool shouldRequireFailureOf(GestureRecognizer&, GestureRecognizer& /*other*/) {
        return false;
    }
    virtual bool shouldBeRequiredToFailBy(GestureRecognizer&, GestureRecognizer& /*other*/) {
        return false;
    }
};

// Turns touches on its view into a gesture and sends its actions to its targets, each with
// the recogniser as the sender.
//
// A recogniser attached to a view (View::addGestureRecognizer) sees every touch sequence that
// begins on that view or one of its subviews, before the view that hit testing found. It goes
// from possible to recognised (a discrete gesture: one action) or through began, changed and
// ended (a continuous one: an action at each), or to cancelled or failed; when the sequence is
// over it is reset to possible. The window arbitrates: a recogniser that recognises fails the
// others in the sequence unless one of the two allows both at once (the delegates' answers);
// one that must wait for another to fail (requireToFail, or the delegates' answers) keeps its
// recognition until the other fails, and fails itself if the other recognises; among held
// recognisers that wait only on each other, the one nearest the hit view recognises. A recogniser
// that recognises takes the touches from the view (it gets touchesCancelled) unless
// cancelsTouchesInView is off. Main queue only.
class GestureRecognizer : public Responder {
public:
    // Targets are held weakly; an action receives the recogniser as sender.
    void addTarget(const std::shared_ptr<Responder>& target, std::string action);
    void removeTarget(const Responder* target, const std::string& action);

    [[nodiscard]] GestureRecognizerState state() const { return state_; }
    [[nodiscard]] std::shared_ptr<View> view() const { return view_.lock(); }
    [[nodiscard]] bool isEnabled() const { return enabled_; }
    // Disabling cancels a gesture under way.
    void setEnabled(bool enabled);
    bool cancelsTouchesInView = true;
    std::weak_ptr<GestureRecognizerDelegate> delegate;

    // This recogniser recognises only once `other` has failed.
    void requireToFail(const std::shared_ptr<GestureRecognizer>& other);

    // The centroid of the touches, in the view's coordinates (the window's for null). Virtual so
    // that a stand-in can report a chosen point to the code it drives.
    [[nodiscard]] virtual graphics::Point location(const View* inView) const;
    [[nodiscard]] int numberOfTouches() const { return static_cast<int>(touches_.size()); }

    // Whether this recogniser's recognition may fail `other` / be failed by it. Subclasses
    // narrow these (a tap never fails a tap that needs more taps).
    [[nodiscard]] virtual bool canPrevent(const GestureRecognizer& other) const;
    [[nodiscard]] virtual bool canBePreventedBy(const GestureRecognizer& other) const;

protected:
    GestureRecognizer() = default;

    // The subclasses' make(): a recogniser reporting to the target's action when one is given.
    template <class Recognizer, class Key>
    static std::shared_ptr<Recognizer>
    makeWithTarget(Key key, const std::shared_ptr<Responder>& target, std::string action) {
        auto recognizer = std::make_shared<Recognizer>(key);
        if (target)
            recognizer->addTarget(target, std::move(action));
        return recognizer;
    }

    // The steps of a continuous gesture (pan, pinch, rotation): each move after it began is a
    // change, and it begins on the first move past its threshold; lifting the fingers ends a
    // gesture that began and fails one that never did.
    void moveContinuous(bool pastThreshold);
    void endContinuous();

    // Subclasses move the state from their touch handlers and timers; the window's arbiter
    // decides what happens (see the class comment).
    void setState(GestureRecognizerState state);
    // Back to the start: subclasses clear what they counted, calling the base first.
    virtual void reset() {}
    // The touches down now, in window coordinates.
    [[nodiscard]] const std::vector<Touch>& touches() const { return touches_; }

private:
    friend class GestureArbiter;
    friend class View;
    struct Target {
        std::weak_ptr<Responder> target;
        std::string action;
    };

    void sendActions();
    void receive(TouchPhase phase, const std::vector<Touch>& touches);
    [[nodiscard]] bool requiresFailureOf(GestureRecognizer& other);
    [[nodiscard]] bool allowsSimultaneously(GestureRecognizer& other);

    GestureRecognizerState state_ = GestureRecognizerState::possible;
    // A recognition held back until the recognisers this one waits for have failed.
    std::optional<GestureRecognizerState> pending_;
    std::vector<Target> targets_;
    std::weak_ptr<View> view_;
    std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
    std::vector<Touch> touches_;
    bool enabled_ = true;
};

} // namespace ui
