#pragma once

#include "ui/AttributedString.h"
#include "ui/Font.h"
#include "ui/View.h"

namespace ui {

enum class TextAlignment { natural, left, center, right, justified };
enum class LineBreakMode {
    byWordWrapping,
    byCharWrapping,
    byClipping,
    byTruncatingHead,
    byTruncatingTail,
    byTruncatingMiddle,
};

// Read-only text. Setting the text drops any attributed text; setting attributed text sets
// the text to its characters. Labels take no touches unless told to.
class Label : public View {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<Label> make(const graphics::Rect& frame = {});
    Label(Key, const graphics::Rect& frame) : Label(frame) {}

    [[nodiscard]] const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text);
    [[nodiscard]] const std::optional<AttributedString>& attributedText() const {
        return attributedText_;
    }
    void setAttributedText(std::optional<AttributedString> text);
    [[nodiscard]] const Font& font() const { return font_; }
    void setFont(const Font& font);
    graphics::Color textColor = graphics::Color::label();
    TextAlignment textAlignment = TextAlignment::natural;
    LineBreakMode lineBreakMode = LineBreakMode::byTruncatingTail;
    // 0 means as many lines as the text needs.
    [[nodiscard]] int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);

    // The size of the text wrapped at the width (unwrapped for one line), capped at
    // numberOfLines lines.
    [[nodiscard]] graphics::Size sizeThatFits(graphics::Size size) const override;
    [[nodiscard]] graphics::Size intrinsicContentSize() const override;
    [[nodiscard]] std::string debugText() const override { return text_.value_or(""); }

protected:
    explicit Label(const graphics::Rect& frame = {});

private:
    [[nodiscard]] AttributedString measuredText() const;

    std::optional<std::string> text_;
    std::optional<AttributedString> attributedText_;
    Font font_ = Font::systemFont(17);
    int numberOfLines_ = 1;
};

} // namespace ui
