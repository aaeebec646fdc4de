#pragma once

#include "graphics/Color.h"
#include "ui/Font.h"

#include <optional>
#include <string>
#include <vector>

namespace ui {

// The attributes a run of text can carry. Unset ones fall back to the view's own.
struct TextAttributes {
    std::optional<Font> font;
    std::optional<graphics::Color> foregroundColor;
    bool operator==(const TextAttributes&) const = default;
};

// A range of UTF-8 bytes.
struct TextRange {
    size_t location = 0;
    size_t length = 0;
    bool operator==(const TextRange&) const = default;
};

// Text with attributes over ranges of it; a value, copied freely. Ranges count UTF-8 bytes, so
// a range found with std::string::find applies as it is. Later attributes override earlier
// ones where they overlap.
class AttributedString {
public:
    struct Run {
        TextRange range;
        TextAttributes attributes;
        bool operator==(const Run&) const = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, TextAttributes attributes = {});

    [[nodiscard]] const std::string& string() const { return text_; }
    [[nodiscard]] size_t length() const { return text_.size(); }
    [[nodiscard]] const std::vector<Run>& runs() const { return runs_; }
    // The attributes in effect at a byte offset.
    [[nodiscard]] TextAttributes attributes(size_t at) const;

    // Sets the given attributes over the range (clipped to the text); unset ones stay.
    void addAttributes(const TextAttributes& attributes, TextRange range);
    void append(const AttributedString& other);

    bool operator==(const AttributedString&) const = default;

private:
    std::string text_;
    std::vector<Run> runs_;
};

} // namespace ui
