/*
 * Drives an animation view against the test clock: each test advances dispatch time and then
 * checks the current frame, the playing flag, the completion calls and the rendered pixels. The
 * fixture plays a fading 30-frame animation at 30 frames per second, so one second of clock time
 * covers it and the frame is floor(seconds × 30). record() collects every completion flag, letting
 * a test tell finished plays (true) from cut ones (false) and count them.
 */
#include "AnimationFixtures.h"
#include "dispatch/Clock.h"
#include "services/AnimationView.h"

#include <gtest/gtest.h>

namespace {

using services::AnimationView;
using services::LoopMode;
using services::VectorAnimation;

// A one-second animation of 30 frames.
class AnimationViewTest : public ::testing::Test {
protected:
    std::shared_ptr<const VectorAnimation> animation =
        VectorAnimation::fromJson(servicestest::squareAnimationJson(30, 30, 40, 40, 100, true));
    std::shared_ptr<AnimationView> view = AnimationView::make(graphics::Rect::make(0, 0, 40, 40));
    std::vector<bool> completions;

    void SetUp() override {
        ASSERT_TRUE(animation);
        view->setAnimation(animation);
    }
    AnimationView::Completion record() {
        return [this](bool finished) { completions.push_back(finished); };
    }
};

TEST_F(AnimationViewTest, ALoopedAnimationFollowsTheMainClockRoundAndRound) {
    view->loopMode = LoopMode::loop;
    view->play(record());
    struct Step {
        double advance;
        int frame;
    };
    // Advances accumulate. 0.51 s gives 15.3, so frame 15; 0.98 s gives 29; 1.25 s gives 37.5,
    // which wraps to 7; and 4.25 s gives 127.5, which wraps again to 7.
    for (const auto& step :
         {Step{0, 0}, Step{0.51, 15}, Step{0.47, 29}, Step{0.27, 7}, Step{3.0, 7}}) {
        SCOPED_TRACE(step.advance);
        dispatch::advance(step.advance);
        EXPECT_EQ(view->currentFrame(), step.frame);
        EXPECT_TRUE(view->isAnimationPlaying());
    }
    // A looping play never reaches an end, so no completion is recorded.
    EXPECT_TRUE(completions.empty());
}

TEST_F(AnimationViewTest, PlayingOnceHoldsTheLastFrameAndCompletesFinished) {
    view->play(record());
    // At 0.99 s the play is still inside its one-second run; the next 0.02 s crosses the end.
    dispatch::advance(0.99);
    EXPECT_TRUE(completions.empty());
    dispatch::advance(0.02);
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_FALSE(view->isAnimationPlaying());
    EXPECT_EQ(view->currentFrame(), 29);

    view->play();
    EXPECT_EQ(view->currentFrame(), 0) << "playing again at the end starts over";
}

TEST_F(AnimationViewTest, CuttingAPlayShortCompletesUnfinished) {
    struct Case {
        const char* name;
        std::function<void(AnimationView&)> cut;
        int frameAfter;
    };
    const auto other = VectorAnimation::fromJson(servicestest::squareAnimationJson(10, 10));
    // Each case cuts a play at 0.41 s, which is frame 12. Stop and a new animation reset to frame
    // 0, while pause and a fresh play keep frame 12.
    const Case cases[] = {
        {"stop", [](AnimationView& view) { view.stop(); }, 0},
        {"pause", [](AnimationView& view) { view.pause(); }, 12},
        {"play", [](AnimationView& view) { view.play(); }, 12},
        {"new animation", [other](AnimationView& view) { view.setAnimation(other); }, 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        completions.clear();
        view->setAnimation(animation);
        view->play(record());
        dispatch::advance(0.41);
        testCase.cut(*view);
        EXPECT_EQ(completions, std::vector<bool>{false});
        EXPECT_EQ(view->currentFrame(), testCase.frameAfter);
        // Two more seconds would reach the end of the cut play if it were still running.
        dispatch::advance(2);
        EXPECT_EQ(completions.size(), 1u) << "the cut play never finishes later";
        // Stops the view so the next case starts from a reset state.
        view->stop();
    }
}

TEST_F(AnimationViewTest, PausingHoldsTheFrameAndPlayResumesFromIt) {
    view->play();
    dispatch::advance(0.41);
    view->pause();
    dispatch::advance(5);
    EXPECT_EQ(view->currentFrame(), 12);
    view->play(record());
    // Resuming from frame 12 for 0.2 s adds 6 frames, giving 18; the further 0.4 s passes the end
    // of the animation.
    dispatch::advance(0.2);
    EXPECT_EQ(view->currentFrame(), 18);
    dispatch::advance(0.4);
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(AnimationViewTest, DrawsTheCurrentFrameAtTheViewsSize) {
    // A 40 by 20 frame drawn at scale 2 yields an 80 by 40 image. rgba()[3] is the alpha of the
    // first pixel, which lies in a corner.
    view->setFrame(graphics::Rect::make(0, 0, 40, 20));
    view->contentMode = ui::ContentMode::scaleToFill;
    const auto start = view->currentImage(2);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->pixelWidth(), 80);
    EXPECT_EQ(start->pixelHeight(), 40);
    EXPECT_EQ(start->rgba()[3], 255) << "scale-to-fill stretches into the corners";

    // Aspect fit shrinks the square to the 20-point height, so it no longer reaches the corner
    // pixel.
    view->contentMode = ui::ContentMode::scaleAspectFit;
    EXPECT_EQ(view->currentImage(2)->rgba()[3], 0);

    view->loopMode = LoopMode::loop;
    view->play();
    // Half a second of looping reaches frame 15, whose faded opacity gives pixels different from
    // frame 0.
    dispatch::advance(0.5);
    EXPECT_NE(view->currentImage(2)->rgba(), start->rgba());
}

TEST(AnimationViewMaking, ANamedViewSharesTheCachedAnimationAndTakesItsSize) {
    // Both views load through the shared named cache, so they hold the same animation object; each
    // view's frame and intrinsic size come from that animation.
    const auto first = AnimationView::make("welcomeAnimation");
    const auto second = AnimationView::make("welcomeAnimation");
    ASSERT_TRUE(first->animation());
    EXPECT_EQ(first->animation(), second->animation());
    EXPECT_EQ(first->animation(), VectorAnimation::named("welcomeAnimation"));
    EXPECT_EQ(first->frame().size, first->animation()->size());
    EXPECT_EQ(first->intrinsicContentSize(), first->animation()->size());
}

TEST(AnimationViewMaking, AViewWithoutAnimationStaysEmpty) {
    const auto view = AnimationView::make("no-such-animation");
    bool completed = false;
    view->loopMode = LoopMode::loop;
    // Without an animation, loop mode and play have no effect: no play starts and the completion
    // is never called.
    view->play([&](bool) { completed = true; });
    dispatch::advance(1);
    EXPECT_FALSE(view->animation());
    EXPECT_FALSE(view->isAnimationPlaying());
    EXPECT_FALSE(view->currentImage());
    EXPECT_FALSE(completed);
}

} // namespace
