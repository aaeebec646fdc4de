#pragma once

#include "ui/Touch.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// The base of everything that takes part in event handling: views, view controllers, the
// window, the application and its delegate. A responder passes what it does not handle to its
// next responder (a view's superview or controller, a controller's view's superview, ...).
//
// Action methods are registered by name ("likeButtonDidTap:"), so controls, storyboards and
// gesture recognisers can reach them as the platform reaches selectors. Main queue only.
class Responder : public std::enable_shared_from_this<Responder> {
public:
    using Action = std::function<void(const std::shared_ptr<Responder>& sender)>;

    virtual ~Responder() = default;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    // The chain.
    [[nodiscard]] virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }
    // The first responder on the chain starting here that has the action, or null.
    [[nodiscard]] std::shared_ptr<Responder> target(const std::string& action);

    // Actions by name.
    void registerAction(const std::string& name, Action action);
    [[nodiscard]] bool respondsTo(const std::string& action) const;
    // Runs the action; false when this responder has none of that name.
    bool perform(const std::string& action, const std::shared_ptr<Responder>& sender);

    // First responder status (a text field that is editing). The window keeps track of it.
    [[nodiscard]] virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return false; }
    virtual bool resignFirstResponder() { return true; }
    [[nodiscard]] virtual bool isFirstResponder() const { return false; }

    // Called by a nib or storyboard builder once every outlet of what it built is connected.
    virtual void awakeFromNib() {}

    // Touches. Unhandled ones go to the next responder, as on the platform.
    virtual void touchesBegan(const std::vector<Touch>& touches);
    virtual void touchesMoved(const std::vector<Touch>& touches);
    virtual void touchesEnded(const std::vector<Touch>& touches);
    virtual void touchesCancelled(const std::vector<Touch>& touches);

protected:
    Responder() = default;

private:
    std::map<std::string, Action> actions_;
};

} // namespace ui
