#pragma once

#include "ui/GestureRecognizer.h"

#include <memory>
#include <vector>

namespace ui {

class View;

// The window's referee of gesture recognisers: who takes part in a touch sequence, who wins
// when several recognise, who waits for whom, and whether the hit view keeps its touches.
// See GestureRecognizer for the rules. Main queue only.
class GestureArbiter {
public:
    // A sequence begins on `hit`: the enabled recognisers of it and of its superviews take
    // part, the nearest first.
    void begin(const std::shared_ptr<View>& hit, const std::vector<Touch>& touches);
    void deliver(TouchPhase phase, const std::vector<Touch>& touches);
    // The sequence is over: finished recognisers go back to possible.
    void end();
    // Whether a recogniser that recognised has taken this sequence's touches from the view.
    [[nodiscard]] bool hasTakenTouches() const { return touchesTaken_; }

    // A recogniser asks for a new state.
    void request(GestureRecognizer& recognizer, GestureRecognizerState state);

private:
    void recognize(GestureRecognizer& recognizer, GestureRecognizerState state);
    void fail(GestureRecognizer& recognizer);
    [[nodiscard]] bool mayBegin(GestureRecognizer& recognizer);
    [[nodiscard]] bool isBlocked(GestureRecognizer& recognizer);
    [[nodiscard]] bool isWaiting(GestureRecognizer& recognizer);
    void settlePending();
    // Held recognisers that wait only on each other's failure would wait for good.
    void breakWaitingCycle();
    [[nodiscard]] std::vector<std::shared_ptr<GestureRecognizer>> deadlocked();
    [[nodiscard]] static bool waitsOn(GestureRecognizer& waiter, GestureRecognizer& other);
    void finish(GestureRecognizer& recognizer);
    void resetFinished();
    [[nodiscard]] std::vector<std::shared_ptr<GestureRecognizer>> everyone() const;

    std::vector<std::shared_ptr<GestureRecognizer>> participants_;
    // Recognitions held back for a recogniser that may still fail; they outlive sequences.
    std::vector<std::shared_ptr<GestureRecognizer>> waiting_;
    // Recognisers that still wait for more touches (a second tap) after a sequence.
    std::vector<std::shared_ptr<GestureRecognizer>> lingering_;
    // Recognisers that ended, were cancelled or failed: reset once no sequence is under way.
    std::vector<std::shared_ptr<GestureRecognizer>> finished_;
    std::weak_ptr<View> hitView_;
    bool inSequence_ = false;
    bool touchesTaken_ = false;
};

} // namespace ui
