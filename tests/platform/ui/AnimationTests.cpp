/*
 * Tests `View::animate`. The body runs at once and sets the final values; each animated property
 * change is recorded on the layer as a `BasicAnimation` under its key ("opacity", "position",
 * "bounds", "transform"). Each record holds its from value, to value and timing. The completion
 * runs on the dispatch clock at delay plus duration, and the record is removed at that point.
 */
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "ui/View.h"

#include <gtest/gtest.h>

namespace {

using graphics::Rect;

// Gives null when nothing is recorded under the key or the record is not a basic animation.
std::shared_ptr<ui::BasicAnimation> recorded(const ui::View& view, const std::string& key) {
    return std::dynamic_pointer_cast<ui::BasicAnimation>(view.layer()->animation(key));
}

TEST(ViewAnimation, TheBodyRunsAtOnceAndEachChangeIsRecordedWithItsTiming) {
    auto view = ui::View::make(Rect::make(0, 0, 100, 100));
    view->setAlpha(0);
    ui::AnimationOptions options;
    options.curve = ui::AnimationCurve::linear;
    ui::View::animate(0.3, 2.0, options, [&] {
        view->setAlpha(1);
        // A single frame change is recorded as two animations, one for the centre position and one
        // for the bounds.
        view->setFrame(Rect::make(0, 50, 100, 200));
    });

    EXPECT_EQ(view->alpha(), 1);
    EXPECT_EQ(view->frame(), Rect::make(0, 50, 100, 200));
    auto fade = recorded(*view, "opacity");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(std::get<double>(*fade->fromValue), 0);
    EXPECT_EQ(std::get<double>(*fade->toValue), 1);
    EXPECT_EQ(fade->timing.duration, 0.3);
    EXPECT_EQ(fade->timing.delay, 2.0);
    EXPECT_EQ(fade->timing.options.curve, ui::AnimationCurve::linear);
    EXPECT_FALSE(fade->timing.spring.has_value());

    auto move = recorded(*view, "position");
    ASSERT_NE(move, nullptr);
    // The centre moves from (50, 50) for the 100 by 100 frame at the origin to (50, 150) for the
    // frame at y 50 and 200 tall.
    EXPECT_EQ(std::get<graphics::Point>(*move->fromValue), (graphics::Point{50, 50}));
    EXPECT_EQ(std::get<graphics::Point>(*move->toValue), (graphics::Point{50, 150}));
    auto resize = recorded(*view, "bounds");
    ASSERT_NE(resize, nullptr);
    EXPECT_EQ(std::get<Rect>(*resize->toValue), Rect::make(0, 0, 100, 200));
}

TEST(ViewAnimation, RecordsSpringsAndTransforms) {
    auto cell = ui::View::make(Rect::make(0, 0, 50, 50));
    cell->layer()->setTransform(graphics::AffineTransform::translation(200, 0));
    ui::AnimationOptions easeOut;
    easeOut.curve = ui::AnimationCurve::easeOut;
    ui::View::animate(0.5, 0, ui::Spring{1.0, 1.0}, easeOut,
                      [&] { cell->layer()->setTransform(graphics::AffineTransform::identity()); });
    auto slide = recorded(*cell, "transform");
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->timing.spring, (ui::Spring{1.0, 1.0}));
    EXPECT_EQ(slide->timing.options.curve, ui::AnimationCurve::easeOut);
    // The from value is the transform set before the animation began.
    EXPECT_EQ(std::get<graphics::AffineTransform>(*slide->fromValue),
              graphics::AffineTransform::translation(200, 0));
}

TEST(ViewAnimation, ChangesOutsideAnAnimationOrWithoutAnimationAreNotRecorded) {
    auto view = ui::View::make(Rect::make(0, 0, 10, 10));
    view->setAlpha(0.5);
    view->setBackgroundColor(graphics::Color::black());
    ui::View::animate(0.4, [&] {
        // The value set without animation still applies but is not recorded.
        ui::View::performWithoutAnimation([&] { view->setAlpha(0.2); });
        // Setting the colour it already has records nothing.
        view->setBackgroundColor(graphics::Color::black());
    });
    EXPECT_TRUE(view->layer()->animationKeys().empty())
        << "nothing changed inside the animation but a value without animation";
    EXPECT_EQ(view->alpha(), 0.2);
}

TEST(ViewAnimation, CompletionFiresOnTheClockAtDelayPlusDuration) {
    auto view = ui::View::make();
    std::vector<std::pair<double, bool>> completions;
    const double start = dispatch::clock().now();
    ui::View::animate(
        0.65, 0.23, ui::AnimationOptions{}, [&] { view->setAlpha(0); },
        [&](bool finished) {
            completions.emplace_back(dispatch::clock().now() - start, finished);
        });

    // Drains first so the animation is started before the clock is moved.
    dispatch::mainloop::drain();
    dispatch::advance(0.87);
    EXPECT_TRUE(completions.empty());
    // Delay 0.23 plus duration 0.65 is 0.88. Nothing fires at 0.87, and at 0.89 the completion has
    // run, stamped at exactly 0.88.
    dispatch::advance(0.02);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_NEAR(completions[0].first, 0.88, 1e-9);
    EXPECT_TRUE(completions[0].second);
    EXPECT_EQ(view->layer()->animation("opacity"), nullptr) << "removed when it ended";
}

TEST(ViewAnimation, AZeroDurationAnimationCompletesOnTheNextTurn) {
    bool done = false;
    ui::View::animate(
        0, [] {}, [&](bool) { done = true; });
    // Even with zero duration the completion is not run inside `animate`; it waits for the next
    // turn of the main loop.
    EXPECT_FALSE(done);
    dispatch::mainloop::drain();
    EXPECT_TRUE(done);
}

TEST(ViewAnimation, NestedAnimationsUseTheirOwnTiming) {
    auto outer = ui::View::make();
    auto inner = ui::View::make();
    ui::View::animate(0.4, [&] {
        outer->setAlpha(0);
        // The inner block records its own 0.1 duration, while the outer change keeps 0.4.
        ui::View::animate(0.1, [&] { inner->setAlpha(0); });
    });
    EXPECT_EQ(recorded(*outer, "opacity")->timing.duration, 0.4);
    EXPECT_EQ(recorded(*inner, "opacity")->timing.duration, 0.1);
}

} // namespace
