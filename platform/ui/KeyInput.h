#pragma once

#include <string>

namespace ui {

// A responder that takes typing from the keyboard while it is first responder: text fields
// and text views. The keyboard is up while one of them is first responder.
class KeyInput {
public:
    virtual ~KeyInput() = default;
    virtual void insertText(const std::string& typed) = 0;
    virtual void deleteBackward() = 0;
    // The return key.
    virtual void returnKey() = 0;
};

} // namespace ui
