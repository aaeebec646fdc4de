/*
 * Builds bar buttons and navigation items through make, and makes a pressed bar button send its
 * action name to its target.
 */
#include "ui/NavigationItem.h"

namespace ui {

std::shared_ptr<BarButtonItem> BarButtonItem::make(std::optional<std::string> title,
                                                   std::weak_ptr<Responder> target,
                                                   std::string action) {
    return std::make_shared<BarButtonItem>(Key{}, std::move(title), std::move(target),
                                           std::move(action));
}

BarButtonItem::BarButtonItem(Key, std::optional<std::string> title, std::weak_ptr<Responder> target,
                             std::string action)
    : title(std::move(title)), target(std::move(target)), action(std::move(action)) {}

void BarButtonItem::press() {
    if (!isEnabled)
        return;
    // The target is held weakly. Once it is released, pressing does nothing.
    if (auto receiver = target.lock())
        receiver->perform(action, nullptr);
}

std::shared_ptr<NavigationItem> NavigationItem::make() {
    return std::make_shared<NavigationItem>(Key{});
}

} // namespace ui
