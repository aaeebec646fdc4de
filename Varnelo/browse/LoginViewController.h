#pragma once

#include "ui/Button.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

#include <memory>

namespace services {
class AnimationView;
}

namespace varnelo {

// A login screen that logs nobody in: it styles its fields and buttons and plays "waves" at
// its foot, restarted on each appearance. No field is read and no button sends anything; the
// password field takes secure entry, so it is drawn as dots and never shown as text. The
// scene "LoginViewController" of the main storyboard builds it and connects the actions.
// When it is destroyed it prints "fallloooou". Main queue only.
class LoginViewController : public ui::ViewController {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* sceneIdentifier = "LoginViewController";
    static constexpr const char* footerAnimationName = "waves";
    static constexpr const char* dismissAction = "dismissDidTap:";
    static constexpr const char* facebookAction = "facebookLoginButton:";
    static constexpr const char* twitterAction = "twitterLoginButton:";
    static constexpr const char* releaseLine = "fallloooou";
    static constexpr double loginCornerRadius = 5;
    static constexpr double socialCornerRadius = 17;

    static std::shared_ptr<LoginViewController> make();
    explicit LoginViewController(Key);
    ~LoginViewController() override;

    struct Outlets {
        std::weak_ptr<services::AnimationView> animationFooterView;
        std::weak_ptr<ui::TextField> usernameTextField;
        std::weak_ptr<ui::TextField> passwordTextField;
        std::weak_ptr<ui::Button> loginButton;
        std::weak_ptr<ui::Button> facebookLoginButton;
        std::weak_ptr<ui::Button> twitterLoginButton;
        std::weak_ptr<ui::Button> googleLoginButton;
    };
    // Stores the outlets; the scene connects them before viewDidLoad.
    void connect(Outlets outlets);

    [[nodiscard]] std::shared_ptr<services::AnimationView> animationFooterView() const {
        return outlets_.animationFooterView.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::TextField> usernameTextField() const {
        return outlets_.usernameTextField.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::TextField> passwordTextField() const {
        return outlets_.passwordTextField.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Button> loginButton() const {
        return outlets_.loginButton.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Button> facebookLoginButton() const {
        return outlets_.facebookLoginButton.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Button> twitterLoginButton() const {
        return outlets_.twitterLoginButton.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Button> googleLoginButton() const {
        return outlets_.googleLoginButton.lock();
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Shows "waves" from the shared cache, looped and playing from its start.
    virtual void setupAnimation();

private:
    void styleFields();
    void styleButtons();

    Outlets outlets_;
};

} // namespace varnelo
