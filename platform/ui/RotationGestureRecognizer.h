#pragma once

#include "ui/GestureRecognizer.h"

namespace ui {

// A continuous gesture of two fingers turning about each other. The rotation, in radians
// (positive clockwise on the screen), is the turn since it was last set (0 at the start); it
// begins once the fingers have turned `threshold` radians.
class RotationGestureRecognizer : public GestureRecognizer {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr double threshold = 0.03;

    static std::shared_ptr<RotationGestureRecognizer>
    make(const std::shared_ptr<Responder>& target = {}, std::string action = {});
    explicit RotationGestureRecognizer(Key) {}

    [[nodiscard]] double rotation() const { return rotation_; }
    // Rebases the rotation: later moves add to it.
    void setRotation(double rotation) { rotation_ = rotation; }

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;

protected:
    void reset() override;

private:
    double rotation_ = 0;
    double turned_ = 0;
    double lastAngle_ = 0;
};

} // namespace ui
