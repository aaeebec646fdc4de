/*
 * Declares a button that stores its title, title colour and image per control state, falls back to
 * the normal state's where one is missing, and shows them through a label and an image view it
 * owns.
 */
#pragma once

#include "graphics/Image.h"
#include "ui/Control.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <map>

namespace ui {

// A control with a title and an image for each state; a state without its own falls back to
// the normal state's. The title shows in titleLabel, the image in imageView (both subviews).
class Button : public Control {
    // A private pass key: only members can name it, so outside code reaches the public constructor
    // only through make().
    struct Key {
        explicit Key() = default;
    };

public:
    // A system button defaults its title colour to the tint colour, a custom button to white.
    enum class Type { custom, system };

    static std::shared_ptr<Button> make(Type type = Type::custom, const graphics::Rect& frame = {});
    Button(Key, Type type, const graphics::Rect& frame) : Button(type, frame) {}

    [[nodiscard]] Type buttonType() const { return type_; }

    // Passing nullopt stores an empty entry, which makes that state fall back to the normal title.
    void setTitle(std::optional<std::string> title, ControlState state = ControlState::normal);
    [[nodiscard]] std::optional<std::string> title(ControlState state) const;
    [[nodiscard]] std::optional<std::string> currentTitle() const { return title(state()); }
    void setTitleColor(std::optional<graphics::Color> color,
                       ControlState state = ControlState::normal);
    [[nodiscard]] graphics::Color titleColor(ControlState state) const;
    void setImage(std::shared_ptr<const graphics::Image> image,
                  ControlState state = ControlState::normal);
    [[nodiscard]] std::shared_ptr<const graphics::Image> image(ControlState state) const;
    [[nodiscard]] std::shared_ptr<const graphics::Image> currentImage() const {
        return image(state());
    }

    [[nodiscard]] const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    [[nodiscard]] const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    [[nodiscard]] graphics::Size intrinsicContentSize() const override;
    [[nodiscard]] graphics::Size sizeThatFits(graphics::Size size) const override;
    [[nodiscard]] std::string debugText() const override { return currentTitle().value_or(""); }

protected:
    // For subclasses; they get their content subviews on first use, not here.
    Button(Type type, const graphics::Rect& frame);
    void layoutSubviews() override;
    void stateDidChange() override;

private:
    void attachContentViews();
    void showCurrentState();

    Type type_;
    // Each map is keyed by control state, and its normal entry is the fallback for the other
    // states.
    std::map<ControlState, std::optional<std::string>> titles_;
    std::map<ControlState, std::optional<graphics::Color>> titleColors_;
    std::map<ControlState, std::shared_ptr<const graphics::Image>> images_;
    std::shared_ptr<Label> titleLabel_ = Label::make();
    std::shared_ptr<ImageView> imageView_ = ImageView::make();
};

} // namespace ui
