#include "ui/InputDriver.h"

#include "dispatch/MainLoop.h"
#include "ui/Window.h"

#include <cxxabi.h>
#include <iomanip>
#include <sstream>
#include <typeinfo>

namespace ui {
namespace {

std::string className(const View& view) {
    const char* mangled = typeid(view).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? readable.get() : mangled;
}

void dumpTree(std::ostringstream& out, const View& view, int depth) {
    const auto frame = view.frame();
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << className(view);
    if (!view.accessibilityIdentifier.empty())
        out << " #" << view.accessibilityIdentifier;
    out << " (" << frame.origin.x << ' ' << frame.origin.y << "; " << frame.size.width << " x "
        << frame.size.height << ')';
    if (view.alpha() != 1)
        out << " alpha=" << view.alpha();
    if (view.isHidden())
        out << " hidden";
    if (const auto text = view.debugText(); !text.empty())
        out << " \"" << text << '"';
    out << '\n';
    for (const auto& subview : view.subviews())
        dumpTree(out, *subview, depth + 1);
}

} // namespace

InputDriver::InputDriver(std::shared_ptr<Window> window) : window_(std::move(window)) {}

bool InputDriver::tap(const View& view) {
    const auto point = view.convertToWindow(view.bounds().center());
    const auto hit = tap(point);
    return hit && hit->isDescendant(view);
}

std::shared_ptr<View> InputDriver::tap(graphics::Point location) {
    auto hit = window_->sendTouch(TouchPhase::began, location);
    if (hit)
        window_->sendTouch(TouchPhase::ended, location);
    dispatch::mainloop::drain();
    return hit;
}

std::shared_ptr<View> InputDriver::drag(graphics::Point from, graphics::Point to, int steps) {
    auto hit = window_->sendTouch(TouchPhase::began, from);
    if (!hit)
        return nullptr;
    steps = std::max(1, steps);
    for (int step = 1; step <= steps; ++step) {
        const double fraction = static_cast<double>(step) / steps;
        window_->sendTouch(TouchPhase::moved, {from.x + (to.x - from.x) * fraction,
                                               from.y + (to.y - from.y) * fraction});
    }
    window_->sendTouch(TouchPhase::ended, to);
    dispatch::mainloop::drain();
    return hit;
}

std::string InputDriver::dump(const View& root) {
    std::ostringstream out;
    out << std::setprecision(6);
    dumpTree(out, root, 0);
    return out.str();
}

std::string InputDriver::dump() const {
    return dump(*window_);
}

} // namespace ui
