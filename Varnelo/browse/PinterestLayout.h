#pragma once

#include "Varnelo/browse/PinterestLayoutDelegate.h"
#include "ui/CollectionViewLayout.h"

#include <memory>
#include <vector>

namespace varnelo {

// The staggered grid's layout: columns of equal width that take the items in turn (round
// robin, not the shortest column first), each cell as tall as half its item's height plus the
// padding around it. Every preparation rebuilds all frames from the top and asks the delegate
// once per item; every change of the collection view's bounds, each scroll step included, asks
// for a new preparation. Main queue only.
class PinterestLayout : public ui::CollectionViewLayout {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr double headerHeight = 150;

    static std::shared_ptr<PinterestLayout> make();
    explicit PinterestLayout(Key) {}
    ~PinterestLayout() override;

    std::weak_ptr<PinterestLayoutDelegate> delegate;
    // Puts a section header first in the cache; it takes no room above the columns.
    bool isHeaderVisible = false;
    // At least 1.
    int numberOfColumns = 2;
    double cellPadding = 4.5;
    // The attributes of the last preparation: the header first when there is one, then the
    // cells in item order.
    std::vector<std::shared_ptr<ui::LayoutAttributes>> cache;
    double contentHeight = 0;

    // The collection view's width less its left and right content insets; 0 without one.
    [[nodiscard]] double contentWidth() const;

    void prepare() override;
    [[nodiscard]] graphics::Size collectionViewContentSize() const override;
    // The cached elements whose frames meet the rectangle, in cache order.
    std::vector<std::shared_ptr<ui::LayoutAttributes>>
    layoutAttributesForElements(const graphics::Rect& rect) override;
    // The cache entry at the item number (which counts a header first when there is one).
    std::shared_ptr<ui::LayoutAttributes>
    layoutAttributesForItem(const ui::IndexPath& indexPath) override;
    // A new element of the kind; a section header spans the collection view, 150 high.
    std::shared_ptr<ui::LayoutAttributes>
    layoutAttributesForSupplementaryView(const std::string& kind,
                                         const ui::IndexPath& indexPath) override;
    [[nodiscard]] bool shouldInvalidateLayout(const graphics::Rect& newBounds) override;

private:
    [[nodiscard]] graphics::Rect headerFrame() const;

    // The block the cells' attributes in the cache live in.
    ui::LayoutAttributes::CellBlock cellBlock_;
};

} // namespace varnelo
