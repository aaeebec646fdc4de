#pragma once

#include "ui/GestureRecognizer.h"

#include <limits>

namespace ui {

// A continuous gesture: fingers moving together. It begins once the centroid has moved
// `hysteresis` points, changes with every move, ends when the fingers lift. The translation is
// the centroid's movement since the start or since the last setTranslation; the velocity is
// the last move's, in points per second of the main clock.
class PanGestureRecognizer : public GestureRecognizer {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr double hysteresis = 10;

    static std::shared_ptr<PanGestureRecognizer> make(const std::shared_ptr<Responder>& target = {},
                                                      std::string action = {});
    explicit PanGestureRecognizer(Key) {}

    int minimumNumberOfTouches = 1;
    int maximumNumberOfTouches = std::numeric_limits<int>::max();

    // In the view's coordinates (the window's for null).
    [[nodiscard]] graphics::Point translation(const View* inView) const;
    void setTranslation(graphics::Point translation, const View* inView);
    [[nodiscard]] graphics::Point velocity(const View* inView) const;

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;

protected:
    void reset() override;

private:
    graphics::Point start_;
    // Where the translation counts from, in window coordinates.
    graphics::Point reference_;
    graphics::Point current_;
    graphics::Point velocity_;
    double lastTime_ = 0;
};

} // namespace ui
