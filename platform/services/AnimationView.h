#pragma once

#include "services/VectorAnimation.h"
#include "ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace services {

enum class LoopMode { playOnce, loop };

// Plays a vector animation on the main clock: while it plays, the current frame follows the
// time since play() (or since the point where it was paused), so nothing ticks; a renderer
// asks for currentImage() when it draws. Main queue only.
class AnimationView : public ui::View {
    struct Key {
        explicit Key() = default;
    };

public:
    using Completion = std::function<void(bool finished)>;

    // Empty, for an animation given later.
    static std::shared_ptr<AnimationView> make(const graphics::Rect& frame = {});
    // The named animation through the shared cache; empty when there is none by that name.
    static std::shared_ptr<AnimationView> make(const std::string& animationName);
    AnimationView(Key, const graphics::Rect& frame) : View(frame) {}

    [[nodiscard]] const std::shared_ptr<const VectorAnimation>& animation() const {
        return animation_;
    }
    // Stops what plays (its completion gets false) and shows the first frame of the new one.
    void setAnimation(std::shared_ptr<const VectorAnimation> animation);
    // Read by play(): a change takes effect at the next play.
    LoopMode loopMode = LoopMode::playOnce;

    // Plays from where it stands (from the start when it is at the start or the end). The
    // completion runs on the main queue with true when a play-once animation reaches its end,
    // and with false when stop, pause, another play or a new animation cuts it short; a
    // looping animation only ever ends that way. Without an animation nothing plays and the
    // completion is dropped.
    void play(Completion completion = {});
    // Holds the current frame.
    void pause();
    // Back to the first frame.
    void stop();
    [[nodiscard]] bool isAnimationPlaying() const { return playing_; }

    // Seconds into the animation and the frame shown now.
    [[nodiscard]] double currentTime() const;
    [[nodiscard]] int currentFrame() const;
    // The frame shown now at the view's size times the scale, stretched for scale-to-fill and
    // fitted otherwise; null without an animation or with an empty size.
    [[nodiscard]] std::shared_ptr<const graphics::Image> currentImage(double scale = 1) const;

    // The animation's own size.
    [[nodiscard]] graphics::Size intrinsicContentSize() const override;

private:
    void halt(double animationTime);
    void finishPlayOnce(unsigned long play);

    std::shared_ptr<const VectorAnimation> animation_;
    LoopMode playingLoopMode_ = LoopMode::playOnce;
    bool playing_ = false;
    // While playing: the main-clock time at which the animation's time was 0.
    double startedAt_ = 0;
    // While not playing: the animation time held.
    double heldTime_ = 0;
    Completion completion_;
    // Counts plays, so that the end of an earlier play-once is told apart.
    unsigned long plays_ = 0;
};

} // namespace services
