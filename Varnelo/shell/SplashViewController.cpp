/*
 * Shows the welcome animation behind the splash view and moves on to the tabs after a fixed delay.
 * The segue is scheduled once, when the view loads, while each appearance builds a new animation
 * view. The fade-in is deferred to a later main-queue turn.
 */
#include "Varnelo/shell/SplashViewController.h"

#include "dispatch/Queue.h"
#include "services/AnimationView.h"

namespace varnelo {

std::shared_ptr<SplashViewController> SplashViewController::make() {
    return std::make_shared<SplashViewController>(Key{});
}

void SplashViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Holds the screen until the segue has run, whatever the animation is doing by then.
    dispatch::Queue::main().asyncAfter(
        segueDelay, [self = std::static_pointer_cast<SplashViewController>(shared_from_this())] {
            self->performSegue("MainSegue", self);
        });
}

void SplashViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    setupAnimation();
}

void SplashViewController::setupAnimation() {
    animationView_ = services::AnimationView::make("welcomeAnimation");
    animationView_->setFrame(view()->bounds());
    animationView_->contentMode = ui::ContentMode::scaleToFill;
    animationView_->setBackgroundColor(graphics::Color::black());
    animationView_->loopMode = services::LoopMode::loop;
    animationView_->stop();
    animationView_->play();

    // The animation starts at alpha 0 and rises to 1 over fadeInDuration, 0.1 s.
    dispatch::Queue::main().async([animation = animationView_, root = view()] {
        animation->setAlpha(0);
        root->insertSubview(animation, 0);
        ui::View::animate(fadeInDuration, [&animation] { animation->setAlpha(1); });
    });
}

} // namespace varnelo
