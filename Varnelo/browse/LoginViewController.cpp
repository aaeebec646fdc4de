/*
 * Styles a login screen that the storyboard builds, and replays its footer animation. The
 * constructor maps the three action names to handlers. viewDidLoad styles the fields and buttons
 * once, and viewWillAppear restarts the animation on every appearance. Each step skips an outlet
 * that is gone.
 */
#include "Varnelo/browse/LoginViewController.h"

#include "Varnelo/ui/TextFieldHelpers.h"
#include "Varnelo/ui/ViewHelpers.h"
#include "foundation/Console.h"
#include "services/AnimationView.h"
#include "services/VectorAnimation.h"

#include <utility>

namespace varnelo {
namespace {

// The social buttons share one look: the image is fitted without distortion, the corners are 17,
// and the button is filled with the given colour.
void styleSocialButton(ui::Button& button, const graphics::Color& color) {
    button.imageView()->contentMode = ui::ContentMode::scaleAspectFit;
    button.layer()->setCornerRadius(LoginViewController::socialCornerRadius);
    button.setBackgroundColor(color);
}

} // namespace

std::shared_ptr<LoginViewController> LoginViewController::make() {
    return std::make_shared<LoginViewController>(Key{});
}

LoginViewController::LoginViewController(Key) {
    // Closes the screen with an animation.
    registerAction(dismissAction, [this](const std::shared_ptr<ui::Responder>&) { dismiss(true); });
    // The social buttons are connected but sign nobody in.
    registerAction(facebookAction, [](const std::shared_ptr<ui::Responder>&) {});
    registerAction(twitterAction, [](const std::shared_ptr<ui::Responder>&) {});
}

LoginViewController::~LoginViewController() {
    foundation::print(releaseLine);
}

void LoginViewController::connect(Outlets outlets) {
    outlets_ = std::move(outlets);
}

void LoginViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    styleFields();
    styleButtons();
}

void LoginViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Runs on every appearance, so the animation starts over each time the screen comes back.
    setupAnimation();
}

void LoginViewController::setupAnimation() {
    const auto footer = animationFooterView();
    if (!footer)
        return;
    footer->setAnimation(services::VectorAnimation::named(footerAnimationName));
    footer->loopMode = services::LoopMode::loop;
    footer->play();
}

void LoginViewController::styleFields() {
    for (const auto& field : {usernameTextField(), passwordTextField()}) {
        if (field)
            applyUnderlineShadowStyle(*field);
    }
}

void LoginViewController::styleButtons() {
    // The login button gets the accent colour and corners of 5; googleLoginButton is left as the
    // scene made it.
    if (auto login = loginButton()) {
        login->setBackgroundColor(accentColor);
        login->layer()->setCornerRadius(loginCornerRadius);
    }
    if (auto facebook = facebookLoginButton())
        styleSocialButton(*facebook, graphics::Color::rgb(59, 89, 152));
    if (auto twitter = twitterLoginButton())
        styleSocialButton(*twitter, graphics::Color::rgb(29, 161, 242));
}

} // namespace varnelo
