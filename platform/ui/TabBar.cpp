/*
 * Maps a tap to a tab by splitting the bar's width into equal slots and reports the slot's index
 * through onSelect; debugText joins the item titles.
 */
#include "ui/TabBar.h"

namespace ui {

std::shared_ptr<TabBar> TabBar::make() {
    return std::make_shared<TabBar>(Key{});
}

void TabBar::touchesEnded(const std::vector<Touch>& touches) {
    // The zero-width check keeps the division below from dividing by zero.
    if (touches.empty() || items.empty() || bounds().width() <= 0)
        return;
    const graphics::Point point = touches.front().location(this);
    if (!pointInside(point))
        return;
    // Width 300 with 3 items and a tap at x = 250 gives 250 / 300 * 3 = 2.5, truncated to index 2.
    const int index = static_cast<int>((point.x - bounds().minX()) / bounds().width() *
                                       static_cast<double>(items.size()));
    // The handler is called through a copy, so it may reassign onSelect while running.
    if (auto select = onSelect)
        select(index);
}

std::string TabBar::debugText() const {
    std::string titles;
    for (const auto& item : items) {
        if (!titles.empty())
            titles += " | ";
        // Untitled items add empty text: titles A, none and C give "A |  | C".
        titles += item.title.value_or("");
    }
    return titles;
}

} // namespace ui
