#pragma once

#include "ui/GestureRecognizer.h"

namespace ui {

// A discrete gesture: the required number of taps, each with the required number of fingers,
// each following the last within maximumTapInterval, none moving further than
// allowableMovement. While more taps are awaited it stays possible; when the interval runs
// out on the main clock it fails. A tap never fails a tap that needs more taps, so a double
// tap can follow a single one.
class TapGestureRecognizer : public GestureRecognizer {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr double maximumTapInterval = 0.35;
    static constexpr double allowableMovement = 10;

    static std::shared_ptr<TapGestureRecognizer> make(const std::shared_ptr<Responder>& target = {},
                                                      std::string action = {});
    explicit TapGestureRecognizer(Key) {}

    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;

    [[nodiscard]] bool canBePreventedBy(const GestureRecognizer& other) const override;

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;

protected:
    void reset() override;

private:
    void awaitNextTap();

    int taps_ = 0;
    graphics::Point start_;
    // Invalidates the wait for a next tap once a touch arrives or the recogniser resets.
    int generation_ = 0;
};

} // namespace ui
