/*
 * Holds the navigation stack's items, two background images chosen by bar metrics, and a weakly
 * held search bar subview. It answers taps on the back-button area and lays the search bar out
 * directly below the title row.
 */
#include "ui/NavigationBar.h"

#include "ui/SearchBar.h"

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

void NavigationBar::touchesEnded(const std::vector<Touch>& touches) {
    const auto top = topItem();
    // The back area counts only with an item below the top, no left items on the top item, and a
    // handler set.
    if (touches.empty() || !backItem() || !top || !top->leftBarButtonItems.empty() || !onBackTapped)
        return;
    const graphics::Point point = touches.front().location(this);
    // The tap must land in the leading 120 × 44 box in the bar's coordinates. A point at x = 120
    // is already outside it.
    if (point.x < 0 || point.x >= backButtonWidth || point.y < 0 || point.y >= height)
        return;
    // Popping may release this bar's owner's screens; call a copy.
    auto tapped = onBackTapped;
    tapped();
}

void NavigationBar::setBackgroundImage(std::shared_ptr<const graphics::Image> image,
                                       BarMetrics metrics) {
    // The enum value indexes the two-slot array: defaultMetrics is 0 and compact is 1.
    backgroundImages_[static_cast<int>(metrics)] = std::move(image);
}

std::shared_ptr<const graphics::Image> NavigationBar::backgroundImage(BarMetrics metrics) const {
    return backgroundImages_[static_cast<int>(metrics)];
}

void NavigationBar::setSearchBar(const std::shared_ptr<View>& searchBar) {
    auto current = searchBar_.lock();
    if (current == searchBar)
        return;
    // The old bar is detached only while it is still this bar's subview, since it may have been
    // moved elsewhere.
    if (current && current->superview().get() == this)
        current->removeFromSuperview();
    searchBar_ = searchBar;
    if (searchBar)
        addSubview(searchBar);
    setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
    View::layoutSubviews();
    if (auto bar = searchBar())
        bar->setFrame(graphics::Rect::make(0, height, bounds().width(), SearchBar::height));
}

std::string NavigationBar::debugText() const {
    const auto top = topItem();
    // Empty when there is no item or the top item has no title.
    return top ? top->title.value_or("") : "";
}

} // namespace ui
