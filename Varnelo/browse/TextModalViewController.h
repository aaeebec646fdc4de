#pragma once

#include "Varnelo/browse/TextModalAnimation.h"
#include "Varnelo/browse/TextModalDelegate.h"
#include "graphics/Color.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace services {
class AnimationView;
}

namespace varnelo {

// The tag-entry modal: a small panel with a text field. Confirming hands the text, even an
// empty one, to the delegate, empties the field and shows "Added" in green: the label fades in
// 0.1 s later while "successUploading" plays, and 2.6 s after the confirmation the label and the
// animation fade out; "funny" comes back at full opacity 0.3 s into that fade. The scheduled
// steps keep the modal alive until they have run, also once it is dismissed; only the dismiss
// button closes it. Main queue only.
class TextModalViewController : public ui::ViewController {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* sceneIdentifier = "modalText";
    static constexpr const char* confirmAction = "confirmButtonDidTap:";
    static constexpr const char* dismissAction = "dismissDidTap:";
    static constexpr const char* addedText = "Added";
    static constexpr double cornerRadius = 10;
    static constexpr double revealDelay = 0.1;
    static constexpr double hideDelay = 2.5;
    static constexpr double fadeDuration = 0.5;
    static constexpr double fadeCompletionDelay = 0.3;

    static std::shared_ptr<TextModalViewController> make();
    explicit TextModalViewController(Key);

    // The views the scene makes for the modal.
    struct Outlets {
        std::weak_ptr<services::AnimationView> animatedView;
        std::weak_ptr<ui::Label> infoLabel;
        std::weak_ptr<ui::View> modalContainer;
        std::weak_ptr<ui::TextField> modalText;
        std::weak_ptr<ui::TextField> modalTitle;
        std::weak_ptr<ui::Button> confirmButton;
    };
    // Keeps the scene's views, before the view is used.
    void connect(Outlets outlets);
    [[nodiscard]] std::shared_ptr<services::AnimationView> animatedView() const {
        return outlets_.animatedView.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Label> infoLabel() const { return outlets_.infoLabel.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> modalContainer() const {
        return outlets_.modalContainer.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::TextField> modalText() const {
        return outlets_.modalText.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::TextField> modalTitle() const {
        return outlets_.modalTitle.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Button> confirmButton() const {
        return outlets_.confirmButton.lock();
    }

    // Held strongly: it receives every confirmed text.
    [[nodiscard]] std::shared_ptr<TextModalDelegate> delegate() const { return delegate_; }
    // Set by the screen that presents the modal.
    void setDelegate(std::shared_ptr<TextModalDelegate> delegate);
    // Nothing sets either text.
    [[nodiscard]] const std::optional<std::string>& modalTextTitle() const {
        return modalTextTitle_;
    }
    [[nodiscard]] const std::optional<std::string>& modalDescription() const {
        return modalDescription_;
    }

    // Hides the info label, rounds the panel and the confirm button and shows "funny".
    void viewDidLoad() override;

    void setupUI();
    // Shows the kind's animation from the shared cache, looped, fitted, opaque and playing.
    void setupAnimation(TextModalAnimation kind);
    // Without a delegate does nothing; otherwise hands it the field's text and shows "Added".
    void confirmText();
    // Sets the label's text and colour, empties the field and reveals the label 0.1 s later.
    void showInfo(const std::string& text, graphics::Color color);
    // Fades the label in, shows "successUploading" and hides the label 2.5 s later.
    void revealInfo();
    // Fades the label and the animation out; "funny" comes back while the modal lives.
    void hideInfo();
    // Fades the view to the alpha over 0.5 s; the completion, if any, runs 0.3 s from now.
    static void fade(const std::shared_ptr<ui::View>& view, double alpha,
                     std::function<void()> completion = {});

private:
    Outlets outlets_;
    std::shared_ptr<TextModalDelegate> delegate_;
    std::optional<std::string> modalTextTitle_;
    std::optional<std::string> modalDescription_;
};

} // namespace varnelo
