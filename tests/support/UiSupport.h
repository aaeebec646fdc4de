#pragma once

#include "graphics/Geometry.h"

#include <memory>

namespace ui {
class ViewController;
class Window;
} // namespace ui

namespace testsupport {

// Shows the root controller in the window as a launch does (the window's root, the window key
// and visible), then drains the main queue, so the root has appeared: its did-appear callbacks
// have run.
void showInWindow(ui::Window& window, const std::shared_ptr<ui::ViewController>& root);

// The same in a new window the size of the screen, or of `frame`; returns the window.
[[nodiscard]] std::shared_ptr<ui::Window>
showInNewWindow(const std::shared_ptr<ui::ViewController>& root);
[[nodiscard]] std::shared_ptr<ui::Window>
showInNewWindow(const std::shared_ptr<ui::ViewController>& root, const graphics::Rect& frame);

} // namespace testsupport
