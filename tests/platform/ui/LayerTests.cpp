/*
 * Exercises the layer model: a frame derived from bounds, position and a transform applied about
 * the centre; the sublayer tree; animations kept by key and timed by the test clock; keyframe
 * interpolation; and implicit animations that transactions can switch off. dispatch::advance moves
 * the shared clock, so each removal is checked by stepping time to just before and just after an
 * end. A layer with no superlayer gets no implicit animation. Transaction settings nest, and each
 * commit restores the setting that was in force before its begin.
 */
#include "dispatch/Clock.h"
#include "ui/Layer.h"
#include "ui/Transaction.h"

#include <gtest/gtest.h>
#include <numbers>

namespace {

using graphics::AffineTransform;
using graphics::Rect;

// The frame 10,20,100,50 puts the centre at 60,45. A 2x scale about that centre gives 200x100
// starting at 60-100, 45-50, which is -40,-5. A quarter turn swaps the sides to 50x100, starting
// at 35,-5. A translation moves the frame by 200 but leaves position at the centre.
TEST(Layer, FrameFollowsTheTransformAboutTheCentre) {
    struct Case {
        const char* name;
        AffineTransform transform;
        Rect expected;
    };
    const Case cases[] = {
        {"identity", AffineTransform::identity(), Rect::make(10, 20, 100, 50)},
        {"scale", AffineTransform::scale(2, 2), Rect::make(-40, -5, 200, 100)},
        {"translation", AffineTransform::translation(200, 0), Rect::make(210, 20, 100, 50)},
        {"quarter turn", AffineTransform::rotation(std::numbers::pi / 2),
         Rect::make(35, -5, 50, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = ui::Layer::make();
        layer->setFrame(Rect::make(10, 20, 100, 50));
        layer->setTransform(c.transform);
        const Rect frame = layer->frame();
        // A tolerance is used because the quarter turn goes through sine and cosine of pi/2, which
        // are not exact in floating point.
        EXPECT_NEAR(frame.origin.x, c.expected.origin.x, 1e-9);
        EXPECT_NEAR(frame.origin.y, c.expected.origin.y, 1e-9);
        EXPECT_NEAR(frame.size.width, c.expected.size.width, 1e-9);
        EXPECT_NEAR(frame.size.height, c.expected.size.height, 1e-9);
        EXPECT_EQ(layer->position(), (graphics::Point{60, 45})) << "the centre never moves";
    }
}

// The transform is set first, so setFrame divides out the half scale: a 50x20 frame needs 100x40
// bounds, and reading frame back scales them to 50x20 again.
TEST(Layer, SettingTheFrameUnderAScaleKeepsTheScale) {
    auto layer = ui::Layer::make();
    layer->setTransform(AffineTransform::scale(0.5, 0.5));
    layer->setFrame(Rect::make(0, 0, 50, 20));
    EXPECT_EQ(layer->frame(), Rect::make(0, 0, 50, 20));
    EXPECT_EQ(layer->bounds().size, (graphics::Size{100, 40}));
}

// Inserting a layer that already has a parent first takes it out of that parent, so it is never in
// two sublayer lists. Index 0 places it before other.
TEST(Layer, SublayersMoveBetweenParents) {
    auto first = ui::Layer::make();
    auto second = ui::Layer::make();
    auto child = ui::Layer::make();
    auto other = ui::Layer::make();
    first->addSublayer(child);
    second->addSublayer(other);
    second->insertSublayer(child, 0);
    EXPECT_TRUE(first->sublayers().empty());
    ASSERT_EQ(second->sublayers().size(), 2u);
    EXPECT_EQ(second->sublayers()[0], child);
    EXPECT_EQ(child->superlayer(), second);
    child->removeFromSuperlayer();
    EXPECT_EQ(child->superlayer(), nullptr);
    EXPECT_EQ(second->sublayers(), std::vector{other});
}

TEST(Layer, KeepsAnAnimationByKeyUntilItEnds) {
    auto layer = ui::Layer::make();
    auto pulse = ui::KeyframeAnimation::make("transform.scale");
    pulse->values = {0.8, 1.2, 1.0};
    pulse->keyTimes = {0, 0.2, 0.5};
    pulse->timing.duration = 0.6;
    pulse->repeatCount = 1;
    layer->add(pulse, "pulse");

    EXPECT_EQ(layer->animation("pulse"), pulse);
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"pulse"});
    dispatch::advance(0.59);
    EXPECT_EQ(layer->animation("pulse"), pulse);
    dispatch::advance(0.02);
    EXPECT_EQ(layer->animation("pulse"), nullptr);
}

// The first animation would end at 0.6. The second starts at 0.3 and ends at 0.9. At 0.7 the first
// one's timer has fired without removing the replacement, and by 1.0 the replacement's own end has
// removed it.
TEST(Layer, ANewAnimationUnderTheSameKeyReplacesTheOldOneAndOutlivesItsTimer) {
    auto layer = ui::Layer::make();
    auto first = ui::KeyframeAnimation::make("transform.scale");
    first->timing.duration = 0.6;
    layer->add(first, "pulse");
    dispatch::advance(0.3);
    auto second = ui::KeyframeAnimation::make("transform.scale");
    second->timing.duration = 0.6;
    layer->add(second, "pulse");
    dispatch::advance(0.4);
    EXPECT_EQ(layer->animation("pulse"), second);
    dispatch::advance(0.3);
    EXPECT_EQ(layer->animation("pulse"), nullptr);
}

// With isRemovedOnCompletion false, the animation stays under its key long after its one-second
// duration.
TEST(Layer, AnAnimationKeptAfterCompletionStays) {
    auto layer = ui::Layer::make();
    auto kept = ui::BasicAnimation::make("opacity");
    kept->timing.duration = 1;
    kept->isRemovedOnCompletion = false;
    layer->add(kept, "fade");
    dispatch::advance(5);
    EXPECT_EQ(layer->animation("fade"), kept);
}

// Values 0.8, 1.2 and 1.0 sit at key times 0, 0.2 and 0.5. Fraction 0.1 is halfway through the
// first span, giving 1.0, and 0.35 is halfway through the second, giving 1.1. Any fraction past
// 0.5 holds the last value.
TEST(KeyframeAnimation, InterpolatesBetweenKeyTimesAndHoldsTheLastValue) {
    auto pulse = ui::KeyframeAnimation::make("transform.scale");
    pulse->values = {0.8, 1.2, 1.0};
    pulse->keyTimes = {0, 0.2, 0.5};
    struct Case {
        double fraction;
        double expected;
    };
    for (const auto& c : {Case{0, 0.8}, Case{0.1, 1.0}, Case{0.2, 1.2}, Case{0.35, 1.1},
                          Case{0.5, 1.0}, Case{0.9, 1.0}}) {
        SCOPED_TRACE(c.fraction);
        // std::get throws if the variant holds another type, so a value of the wrong kind fails
        // the case.
        EXPECT_NEAR(std::get<double>(*pulse->value(c.fraction)), c.expected, 1e-9);
    }
}

// Three values without key times fall at 0, 0.5 and 1. So 0.25 is halfway from 0,0 to 10,20,
// giving 5,10, and 0.75 is halfway from 10,20 to 20,0, giving 15,10. An animation with no values
// yields no value.
TEST(KeyframeAnimation, SpreadsValuesEvenlyWithoutKeyTimes) {
    auto move = ui::KeyframeAnimation::make("position");
    move->values = {graphics::Point{0, 0}, graphics::Point{10, 20}, graphics::Point{20, 0}};
    EXPECT_EQ(std::get<graphics::Point>(*move->value(0.25)), (graphics::Point{5, 10}));
    EXPECT_EQ(std::get<graphics::Point>(*move->value(0.75)), (graphics::Point{15, 10}));
    EXPECT_FALSE(ui::KeyframeAnimation::make("opacity")->value(0.5).has_value());
}

TEST(Layer, AFreeLayerInATreeAnimatesImplicitlyUnlessActionsAreDisabled) {
    auto parent = ui::Layer::make();
    auto video = ui::Layer::make();

    video->setFrame(Rect::make(0, 0, 10, 10));
    EXPECT_TRUE(video->animationKeys().empty()) << "not in a tree yet";

    parent->addSublayer(video);
    // Inside a transaction with actions disabled, the frame changes at once and no animation is
    // added.
    ui::Transaction::begin();
    ui::Transaction::setDisableActions(true);
    video->setFrame(Rect::make(0, 0, 100, 50));
    ui::Transaction::commit();
    EXPECT_TRUE(video->animationKeys().empty());
    EXPECT_EQ(video->frame(), Rect::make(0, 0, 100, 50));

    // Outside any transaction, the opacity change adds an implicit animation under the key
    // opacity, from 1.0 to 0.5, lasting implicitAnimationDuration.
    video->setOpacity(0.5);
    auto fade = std::dynamic_pointer_cast<ui::BasicAnimation>(video->animation("opacity"));
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->timing.duration, ui::Layer::implicitAnimationDuration);
    EXPECT_EQ(std::get<double>(*fade->fromValue), 1.0);
    EXPECT_EQ(std::get<double>(*fade->toValue), 0.5);
}

// Each begin starts from the enclosing transaction's setting, and each commit restores it: true
// after the inner commit, false after the outer one.
TEST(Transaction, NestedTransactionsInheritAndRestoreTheSetting) {
    ui::Transaction::begin();
    ui::Transaction::setDisableActions(true);
    ui::Transaction::begin();
    EXPECT_TRUE(ui::Transaction::disableActions());
    ui::Transaction::setDisableActions(false);
    ui::Transaction::commit();
    EXPECT_TRUE(ui::Transaction::disableActions());
    ui::Transaction::commit();
    EXPECT_FALSE(ui::Transaction::disableActions());
}

} // namespace
