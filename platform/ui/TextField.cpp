/*
 * Editing state lives in editing_, which also serves as first-responder status. Beginning and
 * ending editing each ask the delegate, update the window, tell the delegate, and then send the
 * control event, in that order. Every text change goes through replace, which does nothing unless
 * editing and lets the delegate veto the change before it is applied and editingChanged is sent.
 * Leaving the window ends editing without asking the delegate.
 */
#include "ui/TextField.h"

#include "ui/Window.h"

namespace ui {

std::shared_ptr<TextField> TextField::make(const graphics::Rect& frame) {
    return std::make_shared<TextField>(Key{}, frame);
}

bool TextField::becomeFirstResponder() {
    if (editing_)
        return true;
    if (!canBecomeFirstResponder())
        return false;
    auto self = std::static_pointer_cast<TextField>(shared_from_this());
    auto watcher = delegate.lock();
    if (watcher && !watcher->textFieldShouldBeginEditing(*this))
        return false;
    // A field outside any window can still begin editing; inside one, the window may refuse, and
    // then the delegate hears nothing.
    if (auto owner = window(); owner && !owner->makeFirstResponder(self))
        return false;
    editing_ = true;
    if (watcher)
        watcher->textFieldDidBeginEditing(*this);
    sendActions(ControlEvent::editingDidBegin);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!editing_)
        return true;
    // The local reference keeps the field alive while the delegate and the action targets run.
    auto self = shared_from_this();
    auto watcher = delegate.lock();
    if (watcher && !watcher->textFieldShouldEndEditing(*this))
        return false;
    editing_ = false;
    // The window forgets the field before the delegate is told, so callbacks no longer find it as
    // first responder.
    if (auto owner = window())
        owner->forgetFirstResponder(*this);
    if (watcher)
        watcher->textFieldDidEndEditing(*this);
    sendActions(ControlEvent::editingDidEnd);
    return true;
}

void TextField::replace(TextRange range, const std::string& replacement) {
    if (!editing_)
        return;
    if (auto watcher = delegate.lock();
        watcher && !watcher->textFieldShouldChangeCharacters(*this, range, replacement))
        return;
    // The range counts bytes of text_; a location beyond the text's size makes
    // std::string::replace throw out_of_range.
    text_.replace(range.location, range.length, replacement);
    sendActions(ControlEvent::editingChanged);
}

void TextField::insertText(const std::string& typed) {
    // Typing always appends at the end; no caret position is kept.
    replace({text_.size(), 0}, typed);
}

void TextField::deleteBackward() {
    if (text_.empty())
        return;
    // Deletes from lastCharacterStart to the end through replace, so the delegate can refuse a
    // backspace too. An empty field returns without asking the delegate.
    const size_t start = lastCharacterStart(text_);
    replace({start, text_.size() - start}, "");
}

void TextField::returnKey() {
    if (!editing_)
        return;
    if (auto watcher = delegate.lock(); watcher && !watcher->textFieldShouldReturn(*this))
        return;
    // The return key does not end editing by itself; only a target that resigns the field does.
    sendActions(ControlEvent::editingDidEndOnExit);
}

void TextField::didMoveToWindow() {
    // Runs only when a field that is editing loses its window. shouldEndEditing is not asked,
    // since leaving cannot be refused.
    if (!editing_ || window())
        return;
    editing_ = false;
    if (auto watcher = delegate.lock())
        watcher->textFieldDidEndEditing(*this);
    sendActions(ControlEvent::editingDidEnd);
}

void TextField::touchesEnded(const std::vector<Touch>& touches) {
    Control::touchesEnded(touches);
    if (isEnabled())
        becomeFirstResponder();
}

std::string TextField::debugText() const {
    if (text_.empty())
        return placeholder.value_or("");
    // Secure entry shows one asterisk per byte of text.
    return isSecureTextEntry ? std::string(text_.size(), '*') : text_;
}

} // namespace ui
