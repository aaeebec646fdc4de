/*
 * Keeps a list of actions and sends them for control events, and keeps the enabled, selected and
 * highlighted flags. Each entry runs a handler, performs on a weakly held target, or, with no
 * target given, performs on whatever target() finds for the action name. Touches drive the
 * highlight and send touchDown, then touchUpInside or touchUpOutside. Each flag setter calls
 * stateDidChange.
 */
#include "ui/Control.h"

#include "ui/TapGestureRecognizer.h"

namespace ui {

void Control::addTarget(const std::shared_ptr<Responder>& target, std::string action,
                        ControlEvent events) {
    // hasTarget records that a target was given, so an entry whose target is gone does nothing
    // instead of falling back to a lookup by name.
    targetActions_.push_back({target, target != nullptr, std::move(action), {}, events});
}

void Control::removeTarget(const Responder* target, const std::string& action) {
    std::erase_if(targetActions_, [&](const TargetAction& entry) {
        // An empty action removes every entry of the target. A null target also matches entries
        // whose target is gone, including handlers.
        return entry.target.lock().get() == target && (action.empty() || entry.action == action);
    });
}

void Control::addAction(Handler handler, ControlEvent events) {
    targetActions_.push_back({{}, false, {}, std::move(handler), events});
}

std::vector<std::string> Control::actions(ControlEvent event) const {
    std::vector<std::string> names;
    for (const auto& entry : targetActions_) {
        // Handlers have no action name, so they are not listed.
        if (contains(entry.events, event) && !entry.action.empty())
            names.push_back(entry.action);
    }
    return names;
}

void Control::sendActions(ControlEvent event) {
    if (!enabled_)
        return;
    // Holding self keeps the control alive while its actions run.
    auto self = std::static_pointer_cast<Control>(shared_from_this());
    // Copied: an action may add or remove actions, or let go of the control.
    const auto entries = targetActions_;
    for (const auto& entry : entries) {
        if (!contains(entry.events, event))
            continue;
        if (entry.handler) {
            entry.handler(*self);
        } else if (entry.hasTarget) {
            if (auto target = entry.target.lock())
                target->perform(entry.action, self);
        } else if (auto target = this->target(entry.action)) {
            target->perform(entry.action, self);
        }
    }
}

void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    stateDidChange();
}

void Control::setSelected(bool selected) {
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    stateDidChange();
}

ControlState Control::state() const {
    uint32_t state = 0;
    if (highlighted_)
        state |= static_cast<uint32_t>(ControlState::highlighted);
    if (!enabled_)
        state |= static_cast<uint32_t>(ControlState::disabled);
    if (selected_)
        state |= static_cast<uint32_t>(ControlState::selected);
    return static_cast<ControlState>(state);
}

bool Control::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    const auto* tap = dynamic_cast<const TapGestureRecognizer*>(&recognizer);
    // A single-tap, single-touch recogniser is refused unless it is attached to this control;
    // other recognisers may begin.
    const bool singleTap =
        tap && tap->numberOfTapsRequired == 1 && tap->numberOfTouchesRequired == 1;
    return !singleTap || recognizer.view().get() == this;
}

void Control::touchesBegan(const std::vector<Touch>&) {
    if (!enabled_)
        return;
    setHighlighted(true);
    sendActions(ControlEvent::touchDown);
}

void Control::touchesEnded(const std::vector<Touch>& touches) {
    if (!enabled_)
        return;
    setHighlighted(false);
    // Inside or outside is judged by the first touch in the control's coordinates; no touches
    // count as outside.
    const bool inside = !touches.empty() && pointInside(touches.front().location(this));
    sendActions(inside ? ControlEvent::touchUpInside : ControlEvent::touchUpOutside);
    if (inside)
        sendActions(ControlEvent::primaryActionTriggered);
}

void Control::touchesCancelled(const std::vector<Touch>&) {
    // Cancelling only removes the highlight, even when the control is disabled, and sends no
    // action.
    setHighlighted(false);
}

} // namespace ui
