#pragma once

#include "ui/GestureRecognizer.h"

namespace ui {

// A continuous gesture of two fingers moving apart or together. The scale is the distance
// between them over the distance when it was last set (1 at the start); it begins once the
// distance has changed by `hysteresis` points.
class PinchGestureRecognizer : public GestureRecognizer {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr double hysteresis = 4;

    static std::shared_ptr<PinchGestureRecognizer>
    make(const std::shared_ptr<Responder>& target = {}, std::string action = {});
    explicit PinchGestureRecognizer(Key) {}

    [[nodiscard]] double scale() const { return scale_; }
    // Rebases the scale: later moves multiply it.
    void setScale(double scale) { scale_ = scale; }

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;

protected:
    void reset() override;

private:
    double scale_ = 1;
    double startDistance_ = 0;
    double lastDistance_ = 0;
};

} // namespace ui
