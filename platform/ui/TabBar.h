#pragma once

#include "ui/NavigationItem.h"
#include "ui/View.h"

#include <functional>

namespace ui {

// The bar of a tab bar controller: one item per tab, side by side; a tap on an item selects it.
class TabBar : public View {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr double height = 49;

    static std::shared_ptr<TabBar> make();
    explicit TabBar(Key) : View(graphics::Rect::make(0, 0, 0, height)) {}

    std::vector<TabBarItem> items;
    int selectedIndex = 0;
    // Called with the index of the item the user tapped.
    std::function<void(int index)> onSelect;

    void touchesEnded(const std::vector<Touch>& touches) override;
    [[nodiscard]] std::string debugText() const override;
};

} // namespace ui
