/*
 * Drives a vector animation from the main clock with no timer: play() stores the clock time at
 * which animation time was zero, and currentTime(), currentFrame() and currentImage() work
 * everything out from it at each read. halt() is the one way out of playing, used by pause, stop,
 * a new animation and a new play. It bumps plays_, so a play-once end that was scheduled earlier
 * is ignored by finishPlayOnce().
 */
#include "services/AnimationView.h"

#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "ui/WeakSelf.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace services {

std::shared_ptr<AnimationView> AnimationView::make(const graphics::Rect& frame) {
    return std::make_shared<AnimationView>(Key{}, frame);
}

std::shared_ptr<AnimationView> AnimationView::make(const std::string& animationName) {
    auto view = make();
    view->setAnimation(VectorAnimation::named(animationName));
    // Gives the view the animation's own size at the origin; with no animation by that name the
    // frame stays empty.
    if (view->animation_)
        view->setFrame(graphics::Rect{{0, 0}, view->animation_->size()});
    return view;
}

void AnimationView::setAnimation(std::shared_ptr<const VectorAnimation> animation) {
    assert(dispatch::isMainThread());
    halt(0);
    animation_ = std::move(animation);
}

void AnimationView::play(Completion completion) {
    assert(dispatch::isMainThread());
    if (!animation_)
        return;
    const double duration = animation_->duration();
    double from = currentTime();
    halt(from);
    if (from >= duration)
        from = 0;
    playing_ = true;
    playingLoopMode_ = loopMode;
    // Moving the start back by `from` resumes there: paused at 1.5 s and played at clock 10,
    // startedAt_ is 8.5, so at clock 10.2 the time reads 1.7 s.
    startedAt_ = dispatch::clock().now() - from;
    completion_ = std::move(completion);
    const auto play = ++plays_;
    if (playingLoopMode_ == LoopMode::playOnce)
        dispatch::Queue::main().asyncAfter(duration - from, [weak = ui::weakSelf(this), play] {
            if (const auto self = weak.lock())
                self->finishPlayOnce(play);
        });
}

void AnimationView::pause() {
    assert(dispatch::isMainThread());
    halt(currentTime());
}

void AnimationView::stop() {
    assert(dispatch::isMainThread());
    halt(0);
}

double AnimationView::currentTime() const {
    if (!animation_)
        return 0;
    if (!playing_)
        return heldTime_;
    const double duration = animation_->duration();
    const double elapsed = std::max(0.0, dispatch::clock().now() - startedAt_);
    // Looping wraps the elapsed time, so 5.5 s into a 2 s animation reads 1.5 s; play-once stops
    // at the duration until finishPlayOnce runs.
    return playingLoopMode_ == LoopMode::loop ? std::fmod(elapsed, duration)
                                              : std::min(elapsed, duration);
}

int AnimationView::currentFrame() const {
    if (!animation_)
        return 0;
    // Time times rate, rounded down: 1.25 s at 24 fps is frame 30; the clamp keeps the exact end
    // time on the last frame.
    const auto frame = static_cast<int>(std::floor(currentTime() * animation_->frameRate()));
    return std::clamp(frame, 0, animation_->frameCount() - 1);
}

std::shared_ptr<const graphics::Image> AnimationView::currentImage(double scale) const {
    if (!animation_)
        return nullptr;
    const auto size = bounds().size;
    const auto scaling = contentMode == ui::ContentMode::scaleToFill ? AnimationScaling::stretch
                                                                     : AnimationScaling::aspectFit;
    // Pixel sizes round to nearest: a 100.4-point width at scale 2 asks for 201 pixels.
    return animation_->render(currentFrame(), static_cast<int>(std::lround(size.width * scale)),
                              static_cast<int>(std::lround(size.height * scale)), scaling);
}

graphics::Size AnimationView::intrinsicContentSize() const {
    return animation_ ? animation_->size() : graphics::Size{-1, -1};
}

// Stops at the animation time and tells a cut-short play so; the completion may release the
// view, so it is moved out and called last.
void AnimationView::halt(double animationTime) {
    const bool wasPlaying = playing_;
    playing_ = false;
    heldTime_ = animationTime;
    ++plays_;
    auto completion = std::move(completion_);
    // A moved-from std::function is left in an unspecified state, so it is cleared explicitly
    // before the completion runs.
    completion_ = nullptr;
    if (wasPlaying && completion)
        completion(false);
}

void AnimationView::finishPlayOnce(unsigned long play) {
    if (play != plays_ || !playing_)
        return;
    playing_ = false;
    heldTime_ = animation_->duration();
    auto completion = std::move(completion_);
    completion_ = nullptr;
    if (completion)
        completion(true);
}

} // namespace services
