#pragma once

#include "graphics/Geometry.h"

namespace ui {

// The display: 390 × 844 points at scale 3, with the safe-area insets of a phone with a notch.
// Tests and the desktop window may change it. Main queue only.
class Screen {
public:
    static Screen& main();

    [[nodiscard]] const graphics::Rect& bounds() const { return bounds_; }
    void setBounds(const graphics::Rect& bounds) { bounds_ = bounds; }
    [[nodiscard]] double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }
    [[nodiscard]] const graphics::EdgeInsets& safeAreaInsets() const { return safeAreaInsets_; }
    void setSafeAreaInsets(const graphics::EdgeInsets& insets) { safeAreaInsets_ = insets; }

    // Back to the defaults above.
    void reset();

private:
    Screen() { reset(); }

    graphics::Rect bounds_;
    double scale_ = 3;
    graphics::EdgeInsets safeAreaInsets_;
};

} // namespace ui
