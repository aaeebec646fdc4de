#pragma once

#include "graphics/Image.h"
#include "ui/NavigationItem.h"
#include "ui/View.h"

#include <functional>

namespace ui {

enum class BarMetrics { defaultMetrics, compact };

// The bar at the top of a navigation controller: the items of its stack (the last is shown)
// and its look.
class NavigationBar : public View {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr double height = 44;

    static std::shared_ptr<NavigationBar> make();
    explicit NavigationBar(Key) : View(graphics::Rect::make(0, 0, 0, height)) {}

    [[nodiscard]] const std::vector<std::shared_ptr<NavigationItem>>& items() const {
        return items_;
    }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items) { items_ = std::move(items); }
    [[nodiscard]] std::shared_ptr<NavigationItem> topItem() const;
    [[nodiscard]] std::shared_ptr<NavigationItem> backItem() const;

    std::shared_ptr<const graphics::Image> shadowImage;
    void setBackgroundImage(std::shared_ptr<const graphics::Image> image, BarMetrics metrics);
    [[nodiscard]] std::shared_ptr<const graphics::Image> backgroundImage(BarMetrics metrics) const;
    bool isTranslucent = true;
    std::optional<graphics::Color> barTintColor;
    graphics::Color titleTextColor = graphics::Color::label();

    // The top item's search bar, shown under the title row; null for none.
    void setSearchBar(const std::shared_ptr<View>& searchBar);
    [[nodiscard]] std::shared_ptr<View> searchBar() const { return searchBar_.lock(); }

    // Told when a finger lifts on the back button (shown when the top item has no left items
    // and an item lies below it). The navigation controller pops its top screen.
    std::function<void()> onBackTapped;
    // The width of the bar's leading part that the back button answers to.
    static constexpr double backButtonWidth = 120;

    [[nodiscard]] std::string debugText() const override;

protected:
    void layoutSubviews() override;
    void touchesEnded(const std::vector<Touch>& touches) override;

private:
    std::weak_ptr<View> searchBar_;
    std::vector<std::shared_ptr<NavigationItem>> items_;
    std::shared_ptr<const graphics::Image> backgroundImages_[2];
};

} // namespace ui
