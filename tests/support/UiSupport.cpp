/*
 * Puts a root controller on screen the way a launch does and pumps the main queue; both
 * window-making helpers build the window and then defer to showInWindow.
 */
#include "support/UiSupport.h"

#include "dispatch/MainLoop.h"
#include "ui/Window.h"

namespace testsupport {

void showInWindow(ui::Window& window, const std::shared_ptr<ui::ViewController>& root) {
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    // Appearance callbacks run from the main queue, so draining it is what lets the caller see the
    // root as appeared.
    dispatch::mainloop::drain();
}

std::shared_ptr<ui::Window> showInNewWindow(const std::shared_ptr<ui::ViewController>& root) {
    auto window = ui::Window::make();
    showInWindow(*window, root);
    return window;
}

std::shared_ptr<ui::Window> showInNewWindow(const std::shared_ptr<ui::ViewController>& root,
                                            const graphics::Rect& frame) {
    auto window = ui::Window::make(frame);
    showInWindow(*window, root);
    return window;
}

} // namespace testsupport
