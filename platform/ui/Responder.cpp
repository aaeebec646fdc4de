/*
 * Finds the responder holding a named action by walking the responder chain, keeps each
 * responder's actions in a map by name, runs them, and hands every touch phase unchanged to the
 * next responder.
 */
#include "ui/Responder.h"

namespace ui {

std::shared_ptr<Responder> Responder::target(const std::string& action) {
    // The walk starts at this responder itself, so an action registered here wins over any further
    // up the chain; it stops when nextResponder returns null.
    for (auto responder = shared_from_this(); responder; responder = responder->nextResponder()) {
        if (responder->respondsTo(action))
            return responder;
    }
    return nullptr;
}

void Responder::registerAction(const std::string& name, Action action) {
    // Registering a name again replaces the earlier action.
    actions_[name] = std::move(action);
}

bool Responder::respondsTo(const std::string& action) const {
    return actions_.contains(action);
}

bool Responder::perform(const std::string& action, const std::shared_ptr<Responder>& sender) {
    const auto found = actions_.find(action);
    if (found == actions_.end())
        return false;
    // Copied: the action may replace or drop itself, or its owner.
    const Action run = found->second;
    // Holds this responder for the length of the call, so an action that drops its last owner does
    // not destroy it while running; this needs the responder to be owned by a shared_ptr.
    auto keepAlive = shared_from_this();
    run(sender);
    return true;
}

void Responder::touchesBegan(const std::vector<Touch>& touches) {
    // The base only forwards; with no next responder the touches are dropped.
    if (auto next = nextResponder())
        next->touchesBegan(touches);
}

void Responder::touchesMoved(const std::vector<Touch>& touches) {
    if (auto next = nextResponder())
        next->touchesMoved(touches);
}

void Responder::touchesEnded(const std::vector<Touch>& touches) {
    if (auto next = nextResponder())
        next->touchesEnded(touches);
}

void Responder::touchesCancelled(const std::vector<Touch>& touches) {
    if (auto next = nextResponder())
        next->touchesCancelled(touches);
}

} // namespace ui
