/*
 * Keeps one process-wide screen and restores its default metrics on reset.
 */
#include "ui/Screen.h"

namespace ui {

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

void Screen::reset() {
    bounds_ = graphics::Rect::make(0, 0, 390, 844);
    scale_ = 3;
    safeAreaInsets_ = {47, 0, 34, 0};
}

} // namespace ui
