#include "ui/NavigationBar.h"

namespace ui {

std::shared_ptr<NavigationBar> NavigationBar::make() {
    return std::make_shared<NavigationBar>(Key{});
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const {
    return items_.empty() ? nullptr : items_.back();
}

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

void NavigationBar::setBackgroundImage(std::shared_ptr<const graphics::Image> image,
                                       BarMetrics metrics) {
    backgroundImages_[static_cast<int>(metrics)] = std::move(image);
}

std::shared_ptr<const graphics::Image> NavigationBar::backgroundImage(BarMetrics metrics) const {
    return backgroundImages_[static_cast<int>(metrics)];
}

std::string NavigationBar::debugText() const {
    const auto top = topItem();
    return top ? top->title.value_or("") : "";
}

} // namespace ui
