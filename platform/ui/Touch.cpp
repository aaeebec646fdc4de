/*
 * Converts a touch's stored window location into a given view's coordinates.
 */
#include "ui/Touch.h"

#include "ui/View.h"

namespace ui {

graphics::Point Touch::location(const View* inView) const {
    return inView ? inView->convertFromWindow(locationInWindow) : locationInWindow;
}

} // namespace ui
