/*
 * Checks render::easedFraction, which maps a timing's linear fraction of elapsed time to an eased
 * fraction, and render::progress, which turns an animation and elapsed seconds into a phase and
 * fraction. Named curves are bounded at chosen points, springs are sampled for overshoot and for
 * coming to rest, and basic animations with a one-second duration and a quarter-second delay are
 * checked across delays, repeats and autoreverse.
 */
#include "render/TimingCurve.h"

#include <gtest/gtest.h>

namespace {

using render::AnimationProgress;

TEST(TimingCurve, EasesByTheNamedCurves) {
    struct Case {
        const char* name;
        ui::AnimationCurve curve;
        double linear;
        double low;
        double high;
    };
    // Each case gives a linear fraction and the range its eased value must fall in; the start and
    // end cases pin the curve to 0 and exactly 1.
    const std::vector<Case> cases{
        {"linear", ui::AnimationCurve::linear, 0.3, 0.2999, 0.3001},
        {"ease in-out, half way", ui::AnimationCurve::easeInOut, 0.5, 0.4999, 0.5001},
        {"ease in-out, early", ui::AnimationCurve::easeInOut, 0.2, 0.05, 0.15},
        {"ease in starts slowly", ui::AnimationCurve::easeIn, 0.5, 0.25, 0.4},
        {"ease out starts quickly", ui::AnimationCurve::easeOut, 0.5, 0.6, 0.75},
        {"start", ui::AnimationCurve::easeInOut, 0, 0, 1e-9},
        {"end", ui::AnimationCurve::easeIn, 1, 1, 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A one-second timing with no delay and no spring, so only the named curve shapes the
        // fraction.
        ui::AnimationTiming timing{1, 0, {test.curve}, std::nullopt};
        const double eased = render::easedFraction(timing, test.linear);
        EXPECT_GE(eased, test.low);
        EXPECT_LE(eased, test.high);
    }
}

TEST(TimingCurve, SpringsOvershootOnlyWhenUnderdampedAndComeToRest) {
    struct Case {
        const char* name;
        double damping;
        bool overshoots;
    };
    for (const auto& test : std::vector<Case>{{"bouncy", 0.4, true}, {"critical", 1, false}}) {
        SCOPED_TRACE(test.name);
        // A half-second spring timing whose first value is the damping ratio under test.
        ui::AnimationTiming timing{0.5, 0, {}, ui::Spring{test.damping, 0}};
        double highest = 0;
        // Samples the linear fraction at 101 evenly spaced points from 0 to 1 and keeps the
        // highest eased value.
        for (int step = 0; step <= 100; ++step)
            highest = std::max(highest, render::easedFraction(timing, step / 100.0));
        // Going above 1.001 counts as overshoot, which only the 0.4 damping case should show.
        EXPECT_EQ(highest > 1.001, test.overshoots) << highest;
        EXPECT_NEAR(render::easedFraction(timing, 0.999), 1, 0.01);
        // Whatever the damping, the fraction is exactly 1 at the end, so the animated value
        // settles at its target.
        EXPECT_EQ(render::easedFraction(timing, 1), 1);
    }
}

TEST(TimingCurve, FollowsDelaysRepeatsAndReversals) {
    struct Case {
        const char* name;
        double repeatCount;
        bool autoreverse;
        double elapsed;
        AnimationProgress::Phase phase;
        double fraction;
    };
    using Phase = AnimationProgress::Phase;
    // With a one-second pass after a 0.25-second delay, elapsed 0.75 is halfway through the first
    // pass, 1.75 is halfway through the second pass (or halfway back with autoreverse), and 2.6 is
    // past both passes.
    const std::vector<Case> cases{
        {"in the delay", 0, false, 0.1, Phase::waiting, 0},
        {"first pass", 0, false, 0.75, Phase::running, 0.5},
        {"over", 0, false, 1.3, Phase::finished, 1},
        {"second of two passes", 2, false, 1.75, Phase::running, 0.5},
        {"after two passes", 2, false, 2.6, Phase::finished, 1},
        {"on the way back", 0, true, 1.75, Phase::running, 0.5},
        {"back home", 0, true, 2.6, Phase::finished, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto animation = ui::BasicAnimation::make("opacity");
        animation->timing = {1, 0.25, {ui::AnimationCurve::linear}, std::nullopt};
        animation->timing.options.autoreverse = test.autoreverse;
        animation->repeatCount = test.repeatCount;
        const auto where = render::progress(*animation, test.elapsed);
        EXPECT_EQ(where.phase, test.phase);
        EXPECT_NEAR(where.fraction, test.fraction, 1e-9);
    }
}

} // namespace
