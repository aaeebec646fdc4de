#pragma once

#include "ui/ViewController.h"

#include <memory>

namespace services {
class AnimationView;
}

namespace varnelo {

// The first screen: plays the welcome animation and, 2.5 s after its view loaded, performs
// "MainSegue" into the tabbed interface. Main queue only.
class SplashViewController : public ui::ViewController {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr double segueDelay = 2.5;
    static constexpr double fadeInDuration = 0.1;

    static std::shared_ptr<SplashViewController> make();
    explicit SplashViewController(Key) {}

    // The welcome animation made by the latest appearance; earlier ones stay in the view tree.
    [[nodiscard]] std::shared_ptr<services::AnimationView> animationView() const {
        return animationView_;
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Builds a new welcome animation, plays it endlessly and fades it in behind every other
    // subview on the next main-queue turn.
    virtual void setupAnimation();

private:
    std::shared_ptr<services::AnimationView> animationView_;
};

} // namespace varnelo
