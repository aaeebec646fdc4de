/*
 * Checks the view helpers: accessors that read and write a view's layer, gradient layers added per
 * top colour, the search up the view chain for an owning controller, palette and random background
 * colours, safe-area pinning and the pulse animation. Most cases build a bare view, call a helper
 * and read the result back from the view's layer.
 */
#include "Varnelo/ui/ViewHelpers.h"
#include "Varnelo/ui/ViewLayerProperties.h"
#include "dispatch/MainLoop.h"
#include "ui/GradientLayer.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace {

using graphics::Color;
using graphics::Rect;

// Each setter must write through to the layer, and each getter must read the same value back from
// it.
TEST(ViewLayerProperties, ReadAndWriteTheLayer) {
    auto view = ui::View::make(Rect::make(0, 0, 100, 40));
    varnelo::setCornerRadius(*view, 6.5);
    varnelo::setBorderWidth(*view, 1.5);
    varnelo::setBorderColor(*view, Color::red());
    varnelo::setShadowRadius(*view, 4);
    varnelo::setShadowOpacity(*view, 0.75f);
    varnelo::setShadowOffset(*view, {0, 0.6});
    varnelo::setShadowColor(*view, Color::white());

    const auto& layer = *view->layer();
    EXPECT_EQ(layer.cornerRadius(), 6.5);
    EXPECT_EQ(layer.borderWidth(), 1.5);
    EXPECT_EQ(layer.borderColor(), Color::red());
    EXPECT_EQ(layer.shadowRadius(), 4);
    // Compared after conversion to float, since 0.75f is set as a float.
    EXPECT_FLOAT_EQ(static_cast<float>(layer.shadowOpacity()), 0.75f);
    EXPECT_EQ(layer.shadowOffset(), (graphics::Size{0, 0.6}));
    EXPECT_EQ(layer.shadowColor(), Color::white());

    EXPECT_EQ(varnelo::cornerRadius(*view), 6.5);
    EXPECT_EQ(varnelo::borderWidth(*view), 1.5);
    EXPECT_EQ(varnelo::borderColor(*view), Color::red());
    EXPECT_EQ(varnelo::shadowRadius(*view), 4);
    EXPECT_FLOAT_EQ(varnelo::shadowOpacity(*view), 0.75f);
    EXPECT_EQ(varnelo::shadowOffset(*view), (graphics::Size{0, 0.6}));
    EXPECT_EQ(varnelo::shadowColor(*view), Color::white());
}

TEST(ViewLayerProperties, NoColourClearsTheLayersColour) {
    auto view = ui::View::make();
    varnelo::setBorderColor(*view, Color::red());
    varnelo::setShadowColor(*view, Color::red());
    varnelo::setBorderColor(*view, std::nullopt);
    varnelo::setShadowColor(*view, std::nullopt);
    EXPECT_EQ(varnelo::borderColor(*view), std::nullopt);
    EXPECT_EQ(varnelo::shadowColor(*view), std::nullopt);
    // Clearing leaves the layer with a colour of zero alpha, which the getters report as no
    // colour.
    EXPECT_EQ(view->layer()->borderColor().a, 0);
    EXPECT_EQ(view->layer()->shadowColor().a, 0);
}

TEST(ViewLayerProperties, EachGradientTopColourAddsAGradientThatFollowsNothing) {
    auto view = ui::View::make(Rect::make(0, 0, 120, 80));
    view->setBackgroundColor(Color::white());
    varnelo::setCornerRadius(*view, 8);
    // The first gradient takes the view's size, corner radius and background at this moment: 120
    // by 80, radius 8, red to white.
    varnelo::setGradientTopColor(*view, Color::red());
    view->setFrame(Rect::make(0, 0, 200, 200));
    view->setBackgroundColor(std::nullopt);
    // The second gradient, made after the resize and with no background, spans 200 by 200 and runs
    // from black to clear, while the first keeps its old frame.
    varnelo::setGradientTopColor(*view, Color::black());

    // The getter reads clear here, so the colours set are found only in the added sublayers.
    EXPECT_EQ(varnelo::gradientTopColor(*view), Color::clear());
    const auto& sublayers = view->layer()->sublayers();
    ASSERT_EQ(sublayers.size(), 2u);
    const auto first = std::dynamic_pointer_cast<ui::GradientLayer>(sublayers[0]);
    const auto second = std::dynamic_pointer_cast<ui::GradientLayer>(sublayers[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->colors, (std::vector<Color>{Color::red(), Color::white()}));
    EXPECT_EQ(first->frame(), Rect::make(0, 0, 120, 80));
    EXPECT_EQ(first->cornerRadius(), 8);
    EXPECT_EQ(second->colors, (std::vector<Color>{Color::black(), Color::clear()}));
    EXPECT_EQ(second->frame(), Rect::make(0, 0, 200, 200));
}

TEST(ViewHelpers, ParentViewControllerIsTheNearestControllerUpTheChain) {
    auto controller = ui::ViewController::make();
    auto nested = ui::View::make();
    auto deeper = ui::View::make();
    controller->view()->addSubview(nested);
    nested->addSubview(deeper);
    // A controller's own view resolves to that controller, and a view two levels down finds the
    // same one.
    EXPECT_EQ(varnelo::parentViewController(*controller->view()), controller);
    EXPECT_EQ(varnelo::parentViewController(*deeper), controller);

    auto window = ui::Window::make();
    auto loose = ui::View::make();
    window->addSubview(loose);
    // A view in a window with no root controller and a view with no superview both give null.
    EXPECT_EQ(varnelo::parentViewController(*loose), nullptr);
    EXPECT_EQ(varnelo::parentViewController(*ui::View::make()), nullptr);
}

TEST(ViewHelpers, PaletteValuesUseOnlyTheirLowTwentyFourBits) {
    struct Case {
        std::uint32_t value;
        Color color;
    };
    // Only the low 24 bits count: 0xE2263A91 gives red 0x26, green 0x3A and blue 0x91, and 0xE2 is
    // dropped.
    const Case cases[] = {
        {0xFF99CC00, Color::rgb(0x99, 0xCC, 0x00)},
        {0x3F51B5, Color::rgb(0x3F, 0x51, 0xB5)},
        {0xE2263A91, Color::rgb(0x26, 0x3A, 0x91)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.value);
        EXPECT_EQ(varnelo::paletteColor(testCase.value), testCase.color);
    }
}

TEST(ViewHelpers, RandomBackgroundsComeFromThePalette) {
    std::set<std::uint32_t> palette;
    for (const auto value : varnelo::backgroundPalette)
        palette.insert(value & 0xFFFFFF);
    auto view = ui::View::make();
    std::set<std::uint32_t> seen;
    for (int draw = 0; draw < 400; ++draw) {
        varnelo::setRandomBackgroundColor(*view);
        const auto color = view->backgroundColor().value();
        ASSERT_EQ(color.a, 1);
        // Turns the drawn colour back into a 24-bit value by rounding each component times 255;
        // for example, red 1.0 gives 0xFF in the top byte.
        const auto value = static_cast<std::uint32_t>(std::lround(color.r * 255)) << 16 |
                           static_cast<std::uint32_t>(std::lround(color.g * 255)) << 8 |
                           static_cast<std::uint32_t>(std::lround(color.b * 255));
        ASSERT_TRUE(palette.contains(value)) << std::hex << value;
        seen.insert(value);
    }
    // 400 fair draws miss one of 28 colours with a chance below 1e-4.
    EXPECT_EQ(seen.size(), palette.size());
}

TEST(ViewHelpers, PinToSafeAreaFillsTheContainersSafeArea) {
    auto window = ui::Window::make();
    // Top 47 and bottom 34 leave a safe frame 81 points shorter than the window, starting at y 47.
    window->setWindowSafeAreaInsets({.top = 47, .left = 0, .bottom = 34, .right = 0});
    auto container = ui::View::make(window->bounds());
    window->addSubview(container);
    // An existing subview shows that the pinned view is added last, on top.
    container->addSubview(ui::View::make());
    auto pinned = ui::View::make();
    varnelo::pinToSafeArea(pinned, container);

    // Turned off, so the constraints alone place the view.
    EXPECT_FALSE(pinned->translatesAutoresizingMaskIntoConstraints);
    EXPECT_EQ(container->subviews().back(), pinned);
    // The frame is checked only after layout, once the constraints have been applied.
    container->layoutIfNeeded();
    EXPECT_EQ(pinned->frame(), container->safeAreaFrame());
    EXPECT_EQ(pinned->frame(),
              Rect::make(0, 47, window->bounds().width(), window->bounds().height() - 81));
}

TEST(ViewHelpers, PulseGrowsAndSettlesOnceAndReplacesARunningPulse) {
    auto view = ui::View::make();
    varnelo::pulse(*view);
    const auto first = view->layer()->animation("pulse");
    // A second pulse while the first is still set must swap in a new animation under the same key,
    // not add another one.
    varnelo::pulse(*view);
    const auto pulse =
        std::dynamic_pointer_cast<ui::KeyframeAnimation>(view->layer()->animation("pulse"));
    ASSERT_TRUE(pulse);
    EXPECT_NE(pulse, first);
    EXPECT_EQ(pulse->keyPath(), "transform.scale");
    // Scale goes 0.8, then 1.2, then settles at 1.0, played once over 0.6 seconds and removed when
    // done.
    EXPECT_EQ(pulse->values, (std::vector<ui::AnimationValue>{0.8, 1.2, 1.0}));
    EXPECT_EQ(pulse->keyTimes, (std::vector<double>{0, 0.2, 0.5}));
    EXPECT_EQ(pulse->timing.duration, 0.6);
    EXPECT_EQ(pulse->repeatCount, 1);
    EXPECT_TRUE(pulse->isRemovedOnCompletion);
    EXPECT_EQ(view->layer()->animationKeys(), std::vector<std::string>{"pulse"});
}

} // namespace
