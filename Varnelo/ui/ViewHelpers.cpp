/*
 * Shared view operations. It finds the controller that owns a view along the responder chain,
 * turns palette values into colours and picks one at random, pins a view into a container, and
 * runs a scale pulse on a view's layer.
 */
#include "Varnelo/ui/ViewHelpers.h"

#include "ui/Animation.h"
#include "ui/LayoutConstraint.h"
#include "ui/View.h"
#include "ui/ViewController.h"

#include <random>

namespace varnelo {

std::shared_ptr<ui::ViewController> parentViewController(const ui::View& view) {
    // Walks up one step at a time. A controller ends the search, a view continues it from that
    // view, and any other responder or none gives null.
    const auto next = view.nextResponder();
    if (auto controller = std::dynamic_pointer_cast<ui::ViewController>(next))
        return controller;
    if (auto superview = std::dynamic_pointer_cast<ui::View>(next))
        return parentViewController(*superview);
    return nullptr;
}

graphics::Color paletteColor(std::uint32_t value) {
    // The shifts and masks drop the top byte. For example, 0x00FF8040 gives red 255, green 128 and
    // blue 64.
    return graphics::Color::rgb(static_cast<int>((value >> 16) & 0xFF),
                                static_cast<int>((value >> 8) & 0xFF),
                                static_cast<int>(value & 0xFF));
}

void setRandomBackgroundColor(ui::View& view) {
    // One random device for the process, made on the first call and drawn from directly on each
    // call.
    static std::random_device source;
    // The distribution draws again rather than fold a biased draw into range.
    std::uniform_int_distribution<std::size_t> index(0, backgroundPalette.size() - 1);
    view.setBackgroundColor(paletteColor(backgroundPalette[index(source)]));
}

void pinEdges(const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::View>& container) {
    // placed turns autoresizing off before the view joins, so only these four constraints place
    // it.
    container->addSubview(placed(view));
    ui::LayoutConstraint::activate({
        view->topAnchor().constraintEqualTo(container->topAnchor()),
        view->leftAnchor().constraintEqualTo(container->leftAnchor()),
        view->bottomAnchor().constraintEqualTo(container->bottomAnchor()),
        view->rightAnchor().constraintEqualTo(container->rightAnchor()),
    });
}

void pinToSafeArea(const std::shared_ptr<ui::View>& view,
                   const std::shared_ptr<ui::View>& container) {
    container->addSubview(placed(view));
    const auto guide = container->safeAreaLayoutGuide();
    ui::LayoutConstraint::activate({
        view->topAnchor().constraintEqualTo(guide.topAnchor()),
        view->leftAnchor().constraintEqualTo(guide.leftAnchor()),
        view->bottomAnchor().constraintEqualTo(guide.bottomAnchor()),
        view->rightAnchor().constraintEqualTo(guide.rightAnchor()),
    });
}

void pulse(ui::View& view) {
    // keyTimes are fractions of the 0.6 s duration. The scale starts at 0.8, reaches 1.2 at 0.12 s
    // and 1.0 at 0.3 s, then stays at 1.0 until the end.
    auto animation = ui::KeyframeAnimation::make("transform.scale");
    animation->values = {0.8, 1.2, 1.0};
    animation->keyTimes = {0, 0.2, 0.5};
    animation->timing.duration = 0.6;
    animation->repeatCount = 1;
    view.layer()->add(animation, "pulse");
}

} // namespace varnelo
