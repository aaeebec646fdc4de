/*
 * Draws view trees with render::Renderer onto a render::Canvas and checks the colours at chosen
 * pixels, each channel within a tolerance. Scene holds a white root and one renderer, sizes the
 * canvas from the root's bounds times the scale, and can hand back the FrameReport with its
 * isMoving and nextChange. Animated cases move time with dispatch::advance before drawing, so what
 * is checked is the presented state rather than the model values. Table-driven tests build a fresh
 * Scene per case, and the occlusion and next-change tests also install a manual clock per case so
 * frame times can be predicted.
 */
#include "../platform/services/AnimationFixtures.h"
#include "dispatch/Clock.h"
#include "render/Presentation.h"
#include "render/Renderer.h"
#include "render/TimingCurve.h"
#include "services/AnimationView.h"
#include "services/VectorAnimation.h"
#include "support/TestSupport.h"
#include "support/UiSupport.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/GradientLayer.h"
#include "ui/ImageView.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>

namespace {

using graphics::Color;
using graphics::Rect;

// Formats the four channels for failure messages.
std::string describe(const Color& color) {
    std::ostringstream out;
    out << "(" << color.r << ", " << color.g << ", " << color.b << ", " << color.a << ")";
    return out.str();
}

// Passes only when each of r, g, b and a is within the tolerance of the expected value (channels
// run 0..1 here, as in 0.5 for a mid blend); the message names the pixel and both colours.
void expectColor(const render::Canvas& canvas, int x, int y, const Color& expected,
                 double tolerance = 0.03) {
    const Color seen = canvas.pixel(x, y);
    const bool close =
        std::abs(seen.r - expected.r) <= tolerance && std::abs(seen.g - expected.g) <= tolerance &&
        std::abs(seen.b - expected.b) <= tolerance && std::abs(seen.a - expected.a) <= tolerance;
    EXPECT_TRUE(close) << "at " << x << ", " << y << ": " << describe(seen) << " instead of "
                       << describe(expected);
}

// A white root of the given size, drawn at scale 1 unless told otherwise.
struct Scene {
    std::shared_ptr<ui::View> root;
    render::Renderer renderer;

    explicit Scene(double width = 100, double height = 100)
        : root(ui::View::make(Rect::make(0, 0, width, height))) {
        root->setBackgroundColor(Color::white());
    }

    // The canvas is bounds times scale, truncated to whole pixels: 20 × 20 at scale 3 gives 60 ×
    // 60. Every draw of a Scene uses the same renderer, so what it keeps from one frame, such as
    // its images(), is seen by the next; the report is copied out only when a pointer is given.
    std::unique_ptr<render::Canvas> draw(double scale = 1, render::FrameReport* report = nullptr) {
        const auto size = root->bounds().size;
        auto canvas = std::make_unique<render::Canvas>(static_cast<int>(size.width * scale),
                                                       static_cast<int>(size.height * scale));
        const auto made = renderer.draw(*root, *canvas, scale);
        if (report)
            *report = made;
        return canvas;
    }

    // The frame is in the parent's coordinates; without a parent the view goes under the root.
    std::shared_ptr<ui::View> add(const Rect& frame, const Color& color,
                                  const std::shared_ptr<ui::View>& parent = nullptr) {
        auto view = ui::View::make(frame);
        view->setBackgroundColor(color);
        (parent ? parent : root)->addSubview(view);
        return view;
    }
};

// A picture whose left half is red and right half green, `width` × `height` pixels.
std::shared_ptr<const graphics::Image> halves(int width, int height) {
    // Rows run top to bottom, four bytes per pixel in RGBA order; the first width / 2 columns are
    // red, so width 8 gives 4 red then 4 green, and an odd width gives the extra column to green.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool left = x < width / 2;
            rgba.insert(rgba.end(), {static_cast<uint8_t>(left ? 255 : 0),
                                     static_cast<uint8_t>(left ? 0 : 255), 0, 255});
        }
    }
    return graphics::Image::make(width, height, std::move(rgba));
}

struct Probe {
    int x;
    int y;
    Color expected;
};

TEST(Renderer, ClipsRoundedViewsToTheirCorners) {
    struct Case {
        const char* name;
        bool clips;
        std::vector<Probe> probes;
    };
    const Color blue = Color::rgb(0, 0, 255);
    const Color red = Color::red();
    // The card spans 10..90 with corners of radius 20 centred at (30, 30) and (70, 70). (12, 12)
    // and (88, 88) lie about 25.5 from those centres, outside the curve, so clipping shows the
    // white root; (25, 12) lies about 18.7 away, inside. The blue child reaches y 100, so (50, 95)
    // is blue only when not clipped.
    const std::vector<Case> cases{
        {"clipped",
         true,
         {{12, 12, Color::white()},
          {50, 50, blue},
          {25, 12, blue},
          {88, 88, Color::white()},
          {80, 50, blue},
          {50, 95, Color::white()}}},
        {"not clipped", false, {{12, 12, blue}, {50, 50, blue}, {88, 88, blue}, {50, 95, blue}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Scene scene;
        auto card = scene.add(Rect::make(10, 10, 80, 80), red);
        card->layer()->setCornerRadius(20);
        card->setClipsToBounds(test.clips);
        // Covers the card and reaches below it.
        scene.add(Rect::make(0, 0, 80, 90), blue, card);
        auto canvas = scene.draw();
        for (const auto& probe : test.probes)
            expectColor(*canvas, probe.x, probe.y, probe.expected);
    }
}

// A layer with a background casts the background's shadow; without one, the shadow of what it
// draws.
TEST(Renderer, CastsShadowsOfTheBackgroundOrElseOfTheContent) {
    struct Case {
        const char* name;
        std::optional<Color> background;
        std::vector<Probe> probes;
    };
    const Color blue = Color::rgb(0, 0, 255);
    const Color green = Color::rgb(0, 255, 0);
    const Color red = Color::red();
    // The layer covers 20..60 and its blue content 20..40, both ways; the shadow falls 10 down
    // and to the right.
    const std::vector<Case> cases{
        {"clear", Color::clear(), {{25, 25, blue}, {45, 45, red}, {55, 55, Color::white()}}},
        {"none", std::nullopt, {{25, 25, blue}, {45, 45, red}, {55, 55, Color::white()}}},
        {"opaque",
         green,
         {{25, 25, blue}, {45, 45, green}, {65, 65, red}, {75, 75, Color::white()}}},
    };
    // The caster spans 20..60 and its blue child 20..40. With a clear background or none, only the
    // content casts, onto 30..50, so (45, 45) is red; opaque green casts its whole square onto
    // 30..70, covering (45, 45) itself and leaving red at (65, 65).
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Scene scene;
        auto caster = ui::View::make(Rect::make(20, 20, 40, 40));
        caster->setBackgroundColor(test.background);
        scene.root->addSubview(caster);
        scene.add(Rect::make(0, 0, 20, 20), blue, caster);
        auto* layer = caster->layer().get();
        layer->setShadowColor(red);
        layer->setShadowOpacity(1);
        layer->setShadowOffset({10, 10});
        layer->setShadowRadius(0);
        auto canvas = scene.draw();
        for (const auto& probe : test.probes)
            expectColor(*canvas, probe.x, probe.y, probe.expected);
    }
}

TEST(Renderer, DrawsAtTheScaleWithBordersAndSkipsHiddenViews) {
    Scene scene(20, 20);
    auto framed = scene.add(Rect::make(0, 0, 10, 10), Color::white());
    framed->layer()->setBorderWidth(2);
    framed->layer()->setBorderColor(Color::red());
    scene.add(Rect::make(10, 10, 10, 10), Color::black())->setHidden(true);
    // At scale 3 the 2-point border is 6 pixels and the framed view 30 pixels wide; the hidden
    // black view would cover pixels 30..60, so (45, 45) stays white.
    auto canvas = scene.draw(3);
    ASSERT_EQ(canvas->pixelWidth(), 60);
    expectColor(*canvas, 2, 15, Color::red());    // inside the 6-pixel border
    expectColor(*canvas, 15, 15, Color::white()); // inside the frame
    expectColor(*canvas, 45, 45, Color::white()); // the hidden view
}

TEST(Renderer, PlacesTransformedViewsAboutTheirCentre) {
    Scene scene;
    auto square = scene.add(Rect::make(40, 40, 20, 20), Color::red());
    square->setTransform(graphics::AffineTransform::scale(2, 2));
    auto canvas = scene.draw();
    // Scaled by 2 about its centre (50, 50), the 20-point square covers 30..70, so x 32 is red and
    // x 27 still white.
    expectColor(*canvas, 32, 50, Color::red());
    expectColor(*canvas, 27, 50, Color::white());
}

TEST(Renderer, DrawsSiblingsByDepthThenOrder) {
    Scene scene;
    auto first = scene.add(Rect::make(0, 0, 60, 60), Color::red());
    scene.add(Rect::make(40, 40, 60, 60), Color::rgb(0, 0, 255));
    // The squares overlap on 40..60; the later sibling is on top by order until zPosition 1 raises
    // the first above it.
    expectColor(*scene.draw(), 50, 50, Color::rgb(0, 0, 255));
    first->layer()->zPosition = 1;
    expectColor(*scene.draw(), 50, 50, Color::red());
}

TEST(Renderer, ShowsAFadeAtItsPresentationValue) {
    struct Case {
        const char* name;
        double delay;
        double elapsed;
        double shownAlpha;
        bool moving;
    };
    // Delay 0.5 with 0.25 elapsed is still before the fade, so alpha 1; with 1.0 elapsed the
    // linear one-second fade is 0.5 in, alpha 0.5; at 1.5 with no delay it has ended at 0 and the
    // report no longer moves.
    const std::vector<Case> cases{
        {"at the start", 0, 0, 1, true},          {"half way", 0, 0.5, 0.5, true},
        {"during the delay", 0.5, 0.25, 1, true}, {"half way after the delay", 0.5, 1.0, 0.5, true},
        {"after the end", 0, 1.5, 0, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Scene scene;
        auto fading = scene.add(Rect::make(0, 0, 100, 100), Color::black());
        ui::AnimationOptions options;
        options.curve = ui::AnimationCurve::linear;
        ui::View::animate(1.0, test.delay, options, [&] { fading->setAlpha(0); });
        // The model value changes at once; only what is drawn follows the animation.
        EXPECT_EQ(fading->alpha(), 0);
        dispatch::advance(test.elapsed);
        render::FrameReport report;
        auto canvas = scene.draw(1, &report);
        const double grey = 1 - test.shownAlpha;
        // Black at alpha a over the white root shows grey 1 − a, so half way it is 0.5.
        expectColor(*canvas, 50, 50, Color::fromWhite(grey), 0.02);
        EXPECT_EQ(report.isMoving, test.moving);
    }
}

TEST(Renderer, PulsesThroughKeyframesAndSpringsPastTheirTarget) {
    Scene scene;
    auto dot = scene.add(Rect::make(40, 40, 20, 20), Color::red());
    auto pulse = ui::KeyframeAnimation::make("transform.scale");
    pulse->values = {1.0, 2.0, 1.0};
    pulse->timing.duration = 1;
    pulse->timing.options.curve = ui::AnimationCurve::linear;
    // Scale runs 1, 2, 1 linearly over one second: at 0.5 s it is 2, so the 20-point dot grows
    // about its centre (50, 50) to cover 30..70 and (50, 33) turns red.
    dot->layer()->add(pulse, "pulse");
    dispatch::advance(0.5);
    render::FrameReport report;
    auto canvas = scene.draw(1, &report);
    EXPECT_TRUE(report.isMoving);
    expectColor(*canvas, 50, 33, Color::red()); // outside the dot at rest, inside at twice its size

    ui::View::animate(1, 0, ui::Spring{0.3, 0}, {}, [&] { dot->setCenter({80, 50}); });
    double farthest = 0;
    // Sampling the presented position every 0.05 s for 20 steps covers the one-second spring; the
    // peak is kept so that any pass beyond the target x of 80 is seen.
    for (int step = 0; step < 20; ++step) {
        dispatch::advance(0.05);
        farthest =
            std::max(farthest, render::present(*dot->layer(), dispatch::clock().now()).position.x);
    }
    EXPECT_GT(farthest, 81) << "a bouncy spring overshoots";
    // A second after the last sample the spring must have settled exactly on its target.
    EXPECT_EQ(render::present(*dot->layer(), dispatch::clock().now() + 1).position.x, 80);
}

std::shared_ptr<ui::ViewController> screenIn(const Color& color) {
    // The colour is captured by value, so the view factory can run after screenIn has returned.
    return ui::ViewController::make([color](ui::ViewController&) {
        auto view = ui::View::make();
        view->setBackgroundColor(color);
        return view;
    });
}

TEST(Renderer, ShowsAPresentedScreenPartWayThroughItsTransition) {
    struct Case {
        const char* name;
        ui::ModalTransitionStyle transition;
    };
    const Case cases[] = {{"slide", ui::ModalTransitionStyle::coverVertical},
                          {"fade", ui::ModalTransitionStyle::crossDissolve}};
    const double height = 200;
    // Half the transition time, to check the picture mid-way.
    const double half = ui::ViewController::transitionDuration / 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = screenIn(Color::white());
        auto window = testsupport::showInNewWindow(root, Rect::make(0, 0, 100, height));
        auto modal = screenIn(Color::red());
        modal->modalTransitionStyle = c.transition;
        const bool fades = c.transition == ui::ModalTransitionStyle::crossDissolve;
        render::Renderer renderer;
        // How much of the red screen shows: its share of the height or its opacity.
        const auto expectShown = [&](double shown) {
            render::Canvas canvas(100, static_cast<int>(height));
            renderer.draw(*window, canvas, 1);
            if (fades) {
                // Red at opacity s over white gives (1, 1 − s, 1 − s); at s = 0.7 that is (1, 0.3,
                // 0.3).
                expectColor(canvas, 50, 100, Color{1, 1 - shown, 1 - shown, 1});
                return;
            }
            // For a slide the red screen's top edge is at height × (1 − s): s = 0.75 puts it at
            // 50, so y 47 must be white and y 53 red.
            const int top = static_cast<int>(height * (1 - shown));
            expectColor(canvas, 50, 2, Color::white());
            expectColor(canvas, 50, top - 3, Color::white());
            expectColor(canvas, 50, top + 3, Color::red());
            expectColor(canvas, 50, static_cast<int>(height) - 2, Color::red());
        };
        root->present(modal, true);
        dispatch::advance(half);
        const auto transition = modal->view()->layer()->animation(fades ? "opacity" : "position");
        ASSERT_NE(transition, nullptr);
        // The fraction is read from the screen's own animation timing rather than assumed, so the
        // probes follow whatever curve the transition uses.
        const double eased = render::easedFraction(transition->timing, 0.5);
        EXPECT_GT(eased, 0.5) << "the transition eases out";
        expectShown(eased);
        // A full transition time lets the presentation finish before dismissal starts; half way
        // through the dismissal, 1 − eased of the screen is expected to show.
        dispatch::advance(ui::ViewController::transitionDuration);
        root->dismiss(true);
        dispatch::advance(half);
        expectShown(1 - eased);
    }
}

TEST(Renderer, FillsGradientLayersThroughTheirColours) {
    Scene scene;
    auto gradient = ui::GradientLayer::make();
    gradient->colors = {Color::red(), Color::rgb(0, 0, 255)};
    gradient->setFrame(Rect::make(0, 0, 100, 100));
    scene.root->layer()->addSublayer(gradient);
    auto canvas = scene.draw();
    // By default the colours run top to bottom, so the middle row is an even blend of red and
    // blue.
    expectColor(*canvas, 50, 0, Color{1, 0, 0, 1}, 0.02);
    expectColor(*canvas, 50, 50, Color{0.5, 0, 0.5, 1}, 0.02);
    expectColor(*canvas, 50, 99, Color{0, 0, 1, 1}, 0.02);

    // Running left to right with stops at 0.5 and 1 holds pure red over the left half and blends
    // to blue only from x 50 to 100.
    gradient->startPoint = {0, 0.5};
    gradient->endPoint = {1, 0.5};
    gradient->locations = {0.5, 1};
    canvas = scene.draw();
    expectColor(*canvas, 25, 50, Color::red(), 0.02);
    expectColor(*canvas, 99, 50, Color{0, 0, 1, 1}, 0.02);
}

TEST(Renderer, PlacesImagesByContentMode) {
    struct Case {
        const char* name;
        ui::ContentMode mode;
        bool clips;
        std::vector<Probe> probes;
    };
    const Color red = Color::red();
    const Color green = Color::rgb(0, 255, 0);
    const Color white = Color::white();
    // A 2:1 picture in a 40 × 40 view at (30, 30).
    const std::vector<Case> cases{
        {"aspect fill, clipped",
         ui::ContentMode::scaleAspectFill,
         true,
         {{32, 50, red}, {67, 50, green}, {25, 50, white}, {75, 50, white}, {40, 32, red}}},
        {"aspect fill, overflowing",
         ui::ContentMode::scaleAspectFill,
         false,
         {{15, 50, red}, {85, 50, green}, {50, 25, white}}},
        {"aspect fit",
         ui::ContentMode::scaleAspectFit,
         true,
         {{32, 50, red}, {67, 50, green}, {50, 35, white}, {50, 65, white}}},
        {"scale to fill", ui::ContentMode::scaleToFill, true, {{32, 32, red}, {67, 67, green}}},
        {"top left at its own size",
         ui::ContentMode::topLeft,
         true,
         {{31, 31, red}, {35, 31, green}, {31, 36, white}}},
    };
    // The picture is 8 × 4, a 2:1 shape, in a view spanning 30..70. Aspect fill scales it to 80 ×
    // 40 centred on x 10..90: clipped, red shows on 30..50 and green on 50..70 with white outside;
    // unclipped, red spills to x 15 and green to x 85 while the 40 height fits, so y 25 stays
    // white. Aspect fit gives 40 × 20 on y 40..60; scale to fill stretches to 40 × 40; top left
    // keeps 8 × 4 at (30, 30), red on x 30..34, green on 34..38, white below y 34.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Scene scene;
        auto view = ui::ImageView::make(Rect::make(30, 30, 40, 40));
        view->setImage(halves(8, 4));
        view->contentMode = test.mode;
        view->setClipsToBounds(test.clips);
        scene.root->addSubview(view);
        auto canvas = scene.draw();
        for (const auto& probe : test.probes)
            expectColor(*canvas, probe.x, probe.y, probe.expected, 0.05);
    }
}

// A view growing from nothing (its first layout inside an animation) passes through sizes far
// below a pixel; drawing its picture there must not break the frame for everything after it.
TEST(Renderer, AVanishinglySmallPictureLeavesTheRestOfTheFrameDrawn) {
    // Sizes and scales at which scaling the picture down once broke the whole canvas.
    const struct {
        double side;
        double scale;
    } cases[] = {{0.0021, 1}, {0.001, 2}};
    // A side of 0.0021 points at scale 1 or 0.001 at scale 2 is far under one pixel, while a 90 ×
    // 90 picture is squeezed into it.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.side);
        Scene scene;
        auto tiny = ui::ImageView::make(Rect::make(0, 0, test.side, test.side));
        tiny->setImage(halves(90, 90));
        scene.root->addSubview(tiny);
        scene.add(Rect::make(50, 50, 20, 20), Color::red());
        auto canvas = scene.draw(test.scale);
        const int inRed = static_cast<int>(60 * test.scale);
        // The red square spans points 50..70, so point 60 is pixel 60 or 120 depending on the
        // scale.
        expectColor(*canvas, inRed, inRed, Color::red());
    }
}

TEST(Renderer, ReportsSpinnersAsMovingOnlyWhileTheySpin) {
    Scene scene;
    auto spinner = ui::ActivityIndicatorView::make();
    // Keeping the stopped spinner visible means the first report is still only because the spinner
    // is stopped, not because it is hidden.
    spinner->setHidesWhenStopped(false);
    scene.root->addSubview(spinner);
    render::FrameReport report;
    scene.draw(1, &report);
    EXPECT_FALSE(report.isMoving);
    spinner->startAnimating();
    scene.draw(1, &report);
    EXPECT_TRUE(report.isMoving);
}

TEST(Renderer, DrawsNothingBeneathALayerThatHidesTheWholeCanvas) {
    struct Case {
        const char* name;
        std::function<void(ui::View& cover)> shape;
        bool beneathDrawn;
    };
    // The cover is an opaque blue square filling the whole 100 × 100 root above an image view with
    // a spinning spinner. Only cases where the presented cover is opaque, shown, unturned,
    // square-cornered and over every pixel leave the layer beneath undrawn; a fade, a see-through
    // or missing background, rounded corners, a turn or a presented position half way off each let
    // the image show through.
    const std::vector<Case> cases{
        {"opaque over all of it", [](ui::View&) {}, false},
        {"reaching past its edges",
         [](ui::View& cover) { cover.setFrame(Rect::make(-10, -10, 120, 120)); }, false},
        {"sliding away, still over all of it as it shows",
         [](ui::View& cover) {
             ui::View::animate(1, [&] { cover.setFrame(Rect::make(0, 100, 100, 100)); });
         },
         false},
        {"half slid down", [](ui::View& cover) { cover.setFrame(Rect::make(0, 50, 100, 100)); },
         true},
        {"sliding in, half way up as it shows",
         [](ui::View& cover) {
             cover.setFrame(Rect::make(0, 100, 100, 100));
             ui::AnimationOptions options;
             options.curve = ui::AnimationCurve::linear;
             ui::View::animate(1, 0, options, [&] { cover.setFrame(Rect::make(0, 0, 100, 100)); });
             dispatch::advance(0.5);
         },
         true},
        {"faded", [](ui::View& cover) { cover.setAlpha(0.5); }, true},
        {"fading in",
         [](ui::View& cover) {
             cover.setAlpha(0);
             ui::View::animate(1, [&] { cover.setAlpha(1); });
         },
         true},
        {"hidden", [](ui::View& cover) { cover.setHidden(true); }, true},
        {"see-through", [](ui::View& cover) { cover.setBackgroundColor(Color::rgb(0, 0, 1, 0.9)); },
         true},
        {"without a background", [](ui::View& cover) { cover.setBackgroundColor(std::nullopt); },
         true},
        {"with rounded corners", [](ui::View& cover) { cover.layer()->setCornerRadius(10); }, true},
        {"turned",
         [](ui::View& cover) { cover.setTransform(graphics::AffineTransform::rotation(0.1)); },
         true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case starts on its own manual clock, so the presented state of its animations
        // depends only on the times the case advances.
        dispatch::installManualClock();
        Scene scene;
        auto beneath = ui::ImageView::make(Rect::make(0, 0, 100, 100));
        beneath->setImage(halves(4, 4));
        scene.root->addSubview(beneath);
        auto spinner = ui::ActivityIndicatorView::make();
        beneath->addSubview(spinner);
        spinner->startAnimating();
        auto cover = scene.add(Rect::make(0, 0, 100, 100), Color::rgb(0, 0, 1));
        test.shape(*cover);
        render::FrameReport report;
        // At scale 2 the canvas is 200 × 200, and pixel (100, 100) is the centre of the cover.
        auto canvas = scene.draw(2, &report);
        // The renderer keeps the images of a frame: the one beneath was drawn if it is kept.
        EXPECT_EQ(scene.renderer.images().size(), test.beneathDrawn ? 1u : 0u);
        // When the cover hides everything, the spinner beneath is skipped too, so a next change is
        // expected only from the cover's own animation.
        EXPECT_EQ(report.nextChange.has_value(),
                  test.beneathDrawn || !cover->layer()->animationKeys().empty())
            << "only a spinner that shows moves";
        if (!test.beneathDrawn)
            expectColor(*canvas, 100, 100, Color::rgb(0, 0, 1));
    }
}

TEST(Renderer, ReportsWhenItsFrameNextChangesByItself) {
    struct Case {
        const char* name;
        std::function<void(ui::View& root)> fill;
        // Seconds after the frame's time; none for a frame that stays as it is.
        std::optional<double> nextChangeAfter;
    };
    // Times are absolute on the manual clock set to 0.3. A slide changes on every frame, so its
    // next change is the frame's own time; the spinner steps on eighths of a second, and after 0.3
    // the next is 0.375; a 25-frames-a-second animation started at 0.3 changes 0.04 later.
    const std::vector<Case> cases{
        {"still", [](ui::View&) {}, std::nullopt},
        {"a slide, every display frame",
         [](ui::View& root) {
             auto box = ui::View::make(Rect::make(0, 0, 10, 10));
             root.addSubview(box);
             ui::View::animate(1, [&] { box->setFrame(Rect::make(50, 50, 10, 10)); });
         },
         0},
        {"a spinner, at its next step of an eighth of a second",
         [](ui::View& root) {
             auto spinner = ui::ActivityIndicatorView::make();
             root.addSubview(spinner);
             spinner->startAnimating();
         },
         0.375 - 0.3},
        {"a vector animation of 25 frames a second, at its next frame",
         [](ui::View& root) {
             auto view = services::AnimationView::make(Rect::make(0, 0, 40, 40));
             view->setAnimation(
                 services::VectorAnimation::fromJson(servicestest::squareAnimationJson(50, 25)));
             root.addSubview(view);
             view->play();
         },
         1.0 / 25},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        dispatch::installManualClock();
        dispatch::advance(0.3);
        Scene scene;
        test.fill(*scene.root);
        render::FrameReport report;
        scene.draw(1, &report);
        EXPECT_EQ(report.isMoving, test.nextChangeAfter.has_value());
        ASSERT_EQ(report.nextChange.has_value(), test.nextChangeAfter.has_value());
        if (test.nextChangeAfter) {
            // nextChange is an absolute time, so the case's offset is added to the clock's 0.3.
            EXPECT_NEAR(*report.nextChange, 0.3 + *test.nextChangeAfter, 1e-9);
        }
    }
}

TEST(Renderer, LetsGoOfImagesThatAreGone) {
    Scene scene;
    auto view = ui::ImageView::make(Rect::make(0, 0, 10, 10));
    scene.root->addSubview(view);
    view->setImage(halves(4, 4));
    scene.draw();
    // One picture is kept after drawing it; replacing it with another still leaves one, so the
    // first is dropped, and once the view is removed and its last reference released the next draw
    // keeps none.
    EXPECT_EQ(scene.renderer.images().size(), 1u);
    view->setImage(halves(4, 4));
    scene.draw();
    EXPECT_EQ(scene.renderer.images().size(), 1u);
    view->removeFromSuperview();
    view.reset();
    scene.draw();
    EXPECT_EQ(scene.renderer.images().size(), 0u);
}

TEST(Canvas, WritesPngFiles) {
    render::Canvas canvas(4, 3);
    canvas.clear(Color::red());
    const auto path = testsupport::sandbox() / "canvas.png";
    // writePng reports success through ok(); the file must exist with some bytes, and a path under
    // a folder that is not there must be reported as a failure.
    ASSERT_TRUE(canvas.writePng(path).ok());
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    EXPECT_FALSE(canvas.writePng("/nonexistent-folder/x.png").ok());
}

} // namespace
