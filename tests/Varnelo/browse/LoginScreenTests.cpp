/*
 * Tests for the login screen opened from the profile flow, with every service and upload address
 * pointed at a recording server so that any outgoing request would be seen. Each test first calls
 * open(), which builds on the profile fixture's openProfile() and openLogin(), then inspects the
 * controller, drives it through the shared input driver and main-loop clock, and checks console
 * capture, the recorded request targets and rendered pixels. The typed password is checked never
 * to reach the view dump, the console or the drawn field as readable characters. The tests also
 * check that the screen is released exactly once after closing and that its four buttons have no
 * effect.
 */
#include "../service/RecordingServer.h"
#include "ProfileFixture.h"
#include "Varnelo/browse/LoginViewController.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "foundation/Console.h"
#include "render/Canvas.h"
#include "render/Renderer.h"
#include "services/AnimationView.h"
#include "services/VectorAnimation.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using varnelo::LoginViewController;

constexpr const char* password = "hunter2-secret";

// Every address the app could reach points at a local server that records what arrives.
class LoginScreen : public profiletest::ProfileRoad {
protected:
    // The base fixture's setup runs first; the two environment overrides are then held in
    // optionals so they are only applied while the fixture lives.
    void SetUp() override {
        ProfileRoad::SetUp();
        serviceUrl.emplace("VARNELO_SERVICE_URL", network.baseUrl());
        uploadUrl.emplace("VARNELO_UPLOAD_URL", network.baseUrl() + "/addGif");
    }

    // Opens the login screen from the profile; fails the test fatally when it does not open.
    void open() {
        // Opening needs the profile on screen first, since the login screen is reached from it.
        openProfile();
        login = openLogin();
        ASSERT_TRUE(login);
    }

    // Only records a non-fatal failure on a null outlet and hands the pointer back unchanged, so
    // callers must still check it before use.
    std::shared_ptr<ui::TextField> field(const std::shared_ptr<ui::TextField>& outlet) {
        EXPECT_TRUE(outlet);
        return outlet;
    }

    // Tapping the field first gives it focus, so the typed text goes into this field and not into
    // whichever field was focused before.
    void typeInto(const std::shared_ptr<ui::TextField>& outlet, const std::string& text) {
        const auto target = field(outlet);
        ASSERT_TRUE(target && driver->tap(*target));
        ASSERT_TRUE(driver->type(text));
    }

    servicetest::RecordingServer network;
    std::optional<testsupport::ScopedEnv> serviceUrl;
    std::optional<testsupport::ScopedEnv> uploadUrl;
    std::shared_ptr<LoginViewController> login;
};

// Counts whole-line matches only; a line that merely contains `line` is not counted.
long countOf(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

TEST_F(LoginScreen, OpensOverTheWholeScreenFromTheEditButton) {
    open();
    EXPECT_EQ(login->storyboardIdentifier(), LoginViewController::sceneIdentifier);
    EXPECT_EQ(login->modalPresentationStyle, ui::ModalPresentationStyle::fullScreen);
    EXPECT_EQ(login->appearanceState(), ui::AppearanceState::appeared);
    EXPECT_EQ(login->view()->window(), window);
}

TEST_F(LoginScreen, StylesItsFieldsAndButtons) {
    open();
    // Both text fields must share the same white background, shadow colour, zero shadow radius and
    // non-default text colour.
    for (const auto& outlet : {login->usernameTextField(), login->passwordTextField()}) {
        const auto styled = field(outlet);
        ASSERT_TRUE(styled);
        EXPECT_EQ(styled->layer()->backgroundColor(), graphics::Color::white());
        EXPECT_EQ(styled->layer()->shadowColor(), graphics::Color::rgb(250, 125, 104));
        EXPECT_EQ(styled->layer()->shadowRadius(), 0);
        EXPECT_NE(styled->textColor, graphics::Color::label()) << "dark text on the white field";
    }

    struct Case {
        const char* name;
        std::shared_ptr<ui::Button> outlet;
        std::optional<graphics::Color> background;
        double radius;
        ui::ContentMode imageMode;
    };
    // The google button has no background colour (nullopt) and no rounding, unlike the three
    // coloured buttons.
    const Case cases[] = {
        {"login", login->loginButton(), graphics::Color::rgb(250, 125, 104), 5,
         ui::ContentMode::scaleToFill},
        {"facebook", login->facebookLoginButton(), graphics::Color::rgb(59, 89, 152), 17,
         ui::ContentMode::scaleAspectFit},
        {"twitter", login->twitterLoginButton(), graphics::Color::rgb(29, 161, 242), 17,
         ui::ContentMode::scaleAspectFit},
        {"google", login->googleLoginButton(), std::nullopt, 0, ui::ContentMode::scaleToFill},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto button = each.outlet;
        ASSERT_TRUE(button);
        EXPECT_EQ(button->backgroundColor(), each.background);
        EXPECT_EQ(button->layer()->cornerRadius(), each.radius);
        EXPECT_EQ(button->imageView()->contentMode, each.imageMode);
    }
}

TEST_F(LoginScreen, RestartsWavesOnEachAppearance) {
    open();
    const auto footer = login->animationFooterView();
    ASSERT_TRUE(footer);
    // A null animation means the named vector animation failed to load; the next check also
    // requires it to be the same object the shared cache returns for that name.
    ASSERT_TRUE(footer->animation()) << "waves did not load";
    EXPECT_EQ(footer->animation(),
              services::VectorAnimation::named(LoginViewController::footerAnimationName))
        << "through the shared cache";
    EXPECT_EQ(footer->loopMode, services::LoopMode::loop);
    EXPECT_TRUE(footer->isAnimationPlaying());
    EXPECT_EQ(footer->superview(), login->view());

    // Two full disappear/appear cycles show that the reset to the start happens on every
    // appearance, not just the first.
    for (int appearance = 0; appearance < 2; ++appearance) {
        SCOPED_TRACE(appearance);
        // Advancing the clock 0.7 seconds moves the animation past time 0, so the reset checked
        // below can be observed.
        dispatch::advance(0.7);
        EXPECT_GT(footer->currentTime(), 0);
        login->beginAppearanceTransition(false, false);
        login->endAppearanceTransition();
        // The rewind must already have happened when the appearance begins, before the transition
        // ends.
        login->beginAppearanceTransition(true, false);
        EXPECT_EQ(footer->currentTime(), 0);
        EXPECT_TRUE(footer->isAnimationPlaying());
        login->endAppearanceTransition();
        dispatch::mainloop::drain();
    }
}

TEST_F(LoginScreen, ClosesWithItsCloseButtonAndSaysSoOnceWhenReleased) {
    open();
    foundation::Console::Capture console;
    // The weak pointer tracks the controller without keeping it alive; once the test's own
    // reference is dropped, only the presentation holds it.
    const std::weak_ptr<LoginViewController> closed = login;
    login.reset();
    std::shared_ptr<ui::Button> close;
    // The close button is found as the subview button that has a normal-state image but no title.
    for (const auto& view : closed.lock()->view()->subviews()) {
        auto button = std::dynamic_pointer_cast<ui::Button>(view);
        if (button && button->image(ui::ControlState::normal) && !button->currentTitle())
            close = button;
    }
    ASSERT_TRUE(close);
    ASSERT_TRUE(driver->tap(*close));
    // Dropping the test's reference to the button means no view of the screen is held by the test
    // when release is checked.
    close.reset();
    EXPECT_EQ(countOf(console.lines(), LoginViewController::releaseLine), 0)
        << "the screen is still sliding away";

    // Release happens only after the dismissal transition's full duration has passed and queued
    // main-loop work has run.
    dispatch::advance(ui::ViewController::transitionDuration);
    dispatch::mainloop::drain();
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_TRUE(closed.expired());
    EXPECT_EQ(countOf(console.lines(), LoginViewController::releaseLine), 1);
    EXPECT_EQ(profile->view()->window(), window);
}

TEST_F(LoginScreen, PasswordIsDrawnAsDotsAndNeverPrinted) {
    // Capture starts before opening, so anything printed while the screen is built is also checked
    // for the password.
    foundation::Console::Capture console;
    open();
    const auto secret = field(login->passwordTextField());
    ASSERT_TRUE(secret);
    EXPECT_TRUE(secret->isSecureTextEntry);
    typeInto(login->passwordTextField(), password);
    ASSERT_EQ(secret->text(), password);
    secret->resignFirstResponder();
    // With focus removed, the view dump must not contain the typed text anywhere.
    EXPECT_EQ(driver->dump().find(password), std::string::npos);

    const auto bounds = window->bounds();
    const int width = static_cast<int>(bounds.width());
    const int height = static_cast<int>(bounds.height());
    render::Canvas drawn(width, height);
    render::Renderer().draw(*window, drawn, 1);
    // The same field showing as many dots in plain text must look the same.
    secret->isSecureTextEntry = false;
    std::string dots;
    // One dot per byte of the password; the password is plain ASCII, so this gives one dot per
    // character (14 here).
    for (size_t i = 0; i < std::string_view(password).size(); ++i)
        dots += "•";
    secret->setText(dots);
    render::Canvas asDots(width, height);
    render::Renderer().draw(*window, asDots, 1);
    // The field's bounds are converted to window coordinates, which match the canvas pixels, and
    // only that rectangle is compared.
    const auto rect = secret->convert(secret->bounds(), nullptr);
    int differing = 0;
    for (int y = static_cast<int>(rect.minY()); y < static_cast<int>(rect.maxY()); ++y) {
        for (int x = static_cast<int>(rect.minX()); x < static_cast<int>(rect.maxX()); ++x)
            differing += !(drawn.pixel(x, y) == asDots.pixel(x, y));
    }
    EXPECT_EQ(differing, 0);

    // The screen is dismissed and released before the final scan, so messages printed during
    // teardown are checked too.
    login.reset();
    navigation->dismiss(false);
    dispatch::mainloop::drain();
    for (const auto& line : console.lines())
        EXPECT_EQ(line.find(password), std::string::npos) << line;
}

TEST_F(LoginScreen, ItsButtonsChangeNothingAndSendNothing) {
    foundation::Console::Capture console;
    open();
    typeInto(login->usernameTextField(), "someone");
    typeInto(login->passwordTextField(), password);
    // Focus is removed before the baseline dump, so the dump after each tap does not differ only
    // by focus.
    field(login->passwordTextField())->resignFirstResponder();
    const auto before = driver->dump();

    for (const auto& outlet : {login->loginButton(), login->googleLoginButton(),
                               login->facebookLoginButton(), login->twitterLoginButton()}) {
        const auto button = outlet;
        ASSERT_TRUE(button);
        SCOPED_TRACE(button->currentTitle().value_or("?"));
        EXPECT_TRUE(driver->tap(*button));
        // Waiting a full transition duration gives any presentation or dismissal triggered by the
        // tap time to take effect before the checks.
        dispatch::advance(ui::ViewController::transitionDuration);
        EXPECT_EQ(navigation->presentedViewController(), login);
        EXPECT_FALSE(login->presentedViewController());
        EXPECT_EQ(driver->dump(), before);
    }
    // After everything settles there must be no request recorded, no console output, and both
    // fields must still hold what was typed.
    EXPECT_TRUE(testsupport::waitUntilSettled());
    EXPECT_TRUE(network.targets().empty());
    EXPECT_TRUE(console.lines().empty());
    EXPECT_EQ(field(login->usernameTextField())->text(), "someone");
    EXPECT_EQ(field(login->passwordTextField())->text(), password);
}

} // namespace
