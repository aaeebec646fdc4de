#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

// Where the last UTF-8 character of the text starts (0 for empty text): what a delete removes.
[[nodiscard]] inline size_t lastCharacterStart(std::string_view text) {
    if (text.empty())
        return 0;
    size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    return start;
}

} // namespace ui
