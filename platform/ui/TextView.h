#pragma once

#include "ui/AttributedString.h"
#include "ui/Font.h"
#include "ui/KeyInput.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

#include <optional>

namespace ui {

class TextView;

// What a text view asks and tells while it is edited. Every answer defaults to yes.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    virtual bool textViewShouldChangeText(TextView&, TextRange /*range*/,
                                          const std::string& /*replacement*/) {
        return true;
    }
    // After typing changed the text (not after setText).
    virtual void textViewDidChange(TextView&) {}
};

enum class TextAutocorrectionType { defaultType, no, yes };

// Editable text of several lines. A tap starts editing: the view becomes first responder of
// its window (the one before resigns first, so its end of editing comes before this one's
// begin) and the keyboard is up while it edits. Typed text arrives through KeyInput; the return
// key types a line break.
//
// The text is laid out inside textContainerInset and a line fragment padding on each side, as
// on the platform: sizeThatFits gives the size that holds the text wrapped at the width. With
// scrolling off, the intrinsic size is the unwrapped text's. Main queue only.
class TextView : public ScrollView, public KeyInput {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr double lineFragmentPadding = 5;

    static std::shared_ptr<TextView> make(const graphics::Rect& frame = {});
    TextView(Key, const graphics::Rect& frame) : TextView(frame) {}

    [[nodiscard]] const std::string& text() const { return text_; }
    void setText(std::string text);
    // No font means the platform's default of 12 points for layout, and none to read back.
    [[nodiscard]] const std::optional<Font>& font() const { return font_; }
    void setFont(std::optional<Font> font);
    // None draws in the platform's label colour.
    std::optional<graphics::Color> textColor;
    TextAlignment textAlignment = TextAlignment::natural;
    TextAutocorrectionType autocorrectionType = TextAutocorrectionType::defaultType;
    bool isEditable = true;
    graphics::EdgeInsets textContainerInset{8, 0, 8, 0};
    std::weak_ptr<TextViewDelegate> delegate;

    [[nodiscard]] graphics::Size sizeThatFits(graphics::Size size) const override;
    [[nodiscard]] graphics::Size intrinsicContentSize() const override;

    // Editing.
    [[nodiscard]] bool isEditing() const { return editing_; }
    [[nodiscard]] bool canBecomeFirstResponder() const override { return isEditable; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    [[nodiscard]] bool isFirstResponder() const override { return editing_; }
    void insertText(const std::string& typed) override;
    void deleteBackward() override;
    void returnKey() override;

    void touchesEnded(const std::vector<Touch>& touches) override;
    [[nodiscard]] std::string debugText() const override { return text_; }

protected:
    explicit TextView(const graphics::Rect& frame = {}) : ScrollView(frame) {}
    // A text view taken out of its window stops editing, as the keyboard goes with it.
    void didMoveToWindow() override;

private:
    [[nodiscard]] Font layoutFont() const;
    void replace(TextRange range, const std::string& replacement);
    void endEditing();

    std::string text_;
    std::optional<Font> font_ = Font::systemFont(12);
    bool editing_ = false;
};

} // namespace ui
