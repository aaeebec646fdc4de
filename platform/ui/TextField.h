#pragma once

#include "ui/Control.h"
#include "ui/Font.h"
#include "ui/KeyInput.h"
#include "ui/Label.h"

namespace ui {

class TextField;

// What a text field asks and tells while it is edited. Every answer defaults to yes.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool textFieldShouldChangeCharacters(TextField&, TextRange /*range*/,
                                                 const std::string& /*replacement*/) {
        return true;
    }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class BorderStyle { none, line, bezel, roundedRect };

// One line of editable text. A tap starts editing (the field becomes first responder of its
// window); typed text arrives through insertText, the return key through returnKey.
class TextField : public Control, public KeyInput {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<TextField> make(const graphics::Rect& frame = {});
    TextField(Key, const graphics::Rect& frame) : TextField(frame) {}

    [[nodiscard]] const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    std::optional<std::string> placeholder;
    bool isSecureTextEntry = false;
    BorderStyle borderStyle = BorderStyle::none;
    Font font = Font::systemFont(17);
    graphics::Color textColor = graphics::Color::label();
    // The placeholder's colour, shown while the text is empty.
    graphics::Color placeholderColor = graphics::Color::placeholderText();
    TextAlignment textAlignment = TextAlignment::natural;
    std::weak_ptr<TextFieldDelegate> delegate;

    [[nodiscard]] bool isEditing() const { return editing_; }
    [[nodiscard]] bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    [[nodiscard]] bool isFirstResponder() const override { return editing_; }

    // Typing while editing: the delegate may refuse the change.
    void insertText(const std::string& typed) override;
    void deleteBackward() override;
    // The return key: asks the delegate, then sends editingDidEndOnExit.
    void returnKey() override;

    void touchesEnded(const std::vector<Touch>& touches) override;
    [[nodiscard]] std::string debugText() const override;

protected:
    explicit TextField(const graphics::Rect& frame = {}) : Control(frame) {}
    // A field taken out of its window stops editing, as the keyboard goes with it.
    void didMoveToWindow() override;

private:
    void replace(TextRange range, const std::string& replacement);

    std::string text_;
    bool editing_ = false;
};

} // namespace ui
