/*
 * Checks controls and simple views on their own, without a window or main loop. Buttons fall back
 * to their normal-state title and image, controls deliver actions to weakly held targets, to the
 * responder chain and to closures, and disabled controls send nothing. A spinner hides when
 * stopped unless told otherwise, and a text field reports editing and typing to its delegate and
 * to editingChanged actions, masking secure text in its debug dump.
 */
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/TextField.h"

#include <gtest/gtest.h>

namespace {

using graphics::Rect;

// Each call makes a separate image, and `EXPECT_EQ` on the shared_ptrs compares pointers, so the
// red value only helps tell the images apart.
std::shared_ptr<const graphics::Image> pixel(uint8_t red) {
    return graphics::Image::make(1, 1, {red, 0, 0, 255});
}

TEST(Button, TitlesAndImagesFallBackToTheNormalState) {
    auto button = ui::Button::make();
    auto love = pixel(1);
    auto loved = pixel(2);
    button->setTitle("Like");
    button->setImage(love);
    button->setImage(loved, ui::ControlState::selected);

    // With nothing selected, the normal-state title and image are current.
    EXPECT_EQ(button->currentTitle(), "Like");
    EXPECT_EQ(button->currentImage(), love);
    EXPECT_EQ(button->imageView()->image(), love);
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "Like") << "no selected title: the normal one";
    EXPECT_EQ(button->currentImage(), loved);
    EXPECT_EQ(button->imageView()->image(), loved);
    // The normal state now also uses `loved`, so after deselection the image stays `loved`.
    button->setImage(loved);
    button->setSelected(false);
    EXPECT_EQ(button->currentImage(), loved);
    EXPECT_EQ(button->titleLabel()->text(), "Like");
}

// A screen with an action registered under its selector name.
class Screen : public ui::View {
public:
    // The action is registered under the selector name that the button's targets use, and each
    // call records its sender.
    Screen() {
        registerAction("likeButtonDidTap:", [this](const std::shared_ptr<ui::Responder>& sender) {
            senders.push_back(sender);
        });
    }
    std::vector<std::shared_ptr<ui::Responder>> senders;
};

TEST(Control, SendsNamedActionsToTargetsClosuresAndTheResponderChain) {
    auto screen = std::make_shared<Screen>();
    auto button = ui::Button::make();
    screen->addSubview(button);
    int closures = 0;
    button->addTarget(screen, "likeButtonDidTap:", ui::ControlEvent::touchUpInside);
    // A null target sends the action up the responder chain, where the button's superview,
    // `screen`, handles it.
    button->addTarget(nullptr, "likeButtonDidTap:", ui::ControlEvent::touchUpInside);
    // The closure counts only calls whose sender is this button, and it is registered for both
    // touchDown and touchUpInside.
    button->addAction([&](ui::Control& sender) { closures += &sender == button.get(); },
                      ui::ControlEvent::touchUpInside | ui::ControlEvent::touchDown);

    button->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_EQ(screen->senders, (std::vector<std::shared_ptr<ui::Responder>>{button, button}))
        << "once to the target, once through the chain";
    // Only touchUpInside was sent, so the closure ran once.
    EXPECT_EQ(closures, 1);
    // Both target entries are listed, one per target, under the same selector.
    EXPECT_EQ(button->actions(ui::ControlEvent::touchUpInside),
              (std::vector<std::string>{"likeButtonDidTap:", "likeButtonDidTap:"}));

    // Nothing is registered for valueChanged, so the count stays at 1.
    button->sendActions(ui::ControlEvent::valueChanged);
    EXPECT_EQ(closures, 1);
    button->setEnabled(false);
    button->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_EQ(screen->senders.size(), 2u) << "a disabled control sends nothing";
}

TEST(Control, TargetsAreHeldWeakly) {
    auto button = ui::Button::make();
    auto screen = std::make_shared<Screen>();
    int performed = 0;
    screen->registerAction("likeButtonDidTap:", [&performed](const auto&) { ++performed; });
    button->addTarget(screen, "likeButtonDidTap:", ui::ControlEvent::touchUpInside);
    const std::weak_ptr<Screen> watched = screen;

    // Dropping the only strong reference destroys the screen.
    screen.reset();
    EXPECT_TRUE(watched.expired()) << "the control must not keep its target alive";
    button->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_EQ(performed, 0) << "a gone target is skipped";
}

TEST(Control, RemovingATargetStopsItsActions) {
    auto screen = std::make_shared<Screen>();
    auto button = ui::Button::make();
    button->addTarget(screen, "likeButtonDidTap:", ui::ControlEvent::touchUpInside);
    // Removal matches on the raw target pointer and the selector name.
    button->removeTarget(screen.get(), "likeButtonDidTap:");
    button->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_TRUE(screen->senders.empty());
}

TEST(ActivityIndicatorView, HidesWhenStoppedUnlessToldOtherwise) {
    auto spinner = ui::ActivityIndicatorView::make();
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    // Turning the option off shows the stopped spinner at once.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
    spinner->startAnimating();
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isHidden());
}

class FieldWatcher : public ui::TextFieldDelegate {
public:
    std::vector<std::string> events;
    bool allowChanges = true;
    bool textFieldShouldBeginEditing(ui::TextField&) override {
        events.push_back("shouldBegin");
        return true;
    }
    void textFieldDidBeginEditing(ui::TextField&) override { events.push_back("didBegin"); }
    void textFieldDidEndEditing(ui::TextField&) override { events.push_back("didEnd"); }
    // `allowChanges` lets a test veto an edit after it has been logged.
    bool textFieldShouldChangeCharacters(ui::TextField&, ui::TextRange,
                                         const std::string& replacement) override {
        events.push_back("change:" + replacement);
        return allowChanges;
    }
    bool textFieldShouldReturn(ui::TextField&) override {
        events.push_back("return");
        return true;
    }
};

TEST(TextField, TellsItsDelegateAboutEditingAndTyping) {
    auto field = ui::TextField::make(Rect::make(0, 0, 200, 40));
    auto watcher = std::make_shared<FieldWatcher>();
    field->delegate = watcher;
    std::vector<std::string> actions;
    field->addAction([&](ui::Control&) { actions.push_back("changed"); },
                     ui::ControlEvent::editingChanged);

    // Typing before editing begins reaches neither the text nor the delegate.
    field->insertText("ignored");
    EXPECT_EQ(field->text(), "") << "typing needs editing";
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->isEditing());
    // "ä" takes two bytes in UTF-8, so two deletions remove "t" and all of "ä", leaving "c".
    field->insertText("cät");
    field->deleteBackward();
    field->deleteBackward();
    EXPECT_EQ(field->text(), "c") << "deleting takes whole characters";
    watcher->allowChanges = false;
    field->insertText("x");
    EXPECT_EQ(field->text(), "c");
    field->returnKey();
    EXPECT_TRUE(field->resignFirstResponder());
    EXPECT_FALSE(field->isEditing());
    // Deletions reach the delegate with an empty replacement; the rejected "x" is still asked
    // about.
    EXPECT_EQ(watcher->events,
              (std::vector<std::string>{"shouldBegin", "didBegin", "change:cät",
                                        "change:", "change:", "change:x", "return", "didEnd"}));
    // The insertion and the two deletions each send editingChanged; the rejected "x" sends none.
    EXPECT_EQ(actions, (std::vector<std::string>{"changed", "changed", "changed"}));
}

TEST(TextField, SecureEntryIsMaskedInTheDump) {
    auto field = ui::TextField::make();
    field->placeholder = "Password";
    EXPECT_EQ(field->debugText(), "Password");
    field->setText("secret");
    // Six characters give six asterisks; the placeholder shows only while the text is empty.
    field->isSecureTextEntry = true;
    EXPECT_EQ(field->debugText(), "******");
}

} // namespace
