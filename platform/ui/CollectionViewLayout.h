#pragma once

#include "graphics/Geometry.h"
#include "ui/LayoutAttributes.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class CollectionView;

// Decides where a collection view's elements go. The collection view calls prepare() before
// it asks anything else whenever the layout has been invalidated (by invalidateLayout, by
// reloadData or a batch update, or by a change of the collection view's bounds when
// shouldInvalidateLayout says so; scrolling changes the bounds' origin), then reads the
// content size and the attributes of the elements in its visible rectangle.
//
// A subclass is made with make() like every reference object and is given to one collection
// view; it reads that view's bounds, insets and item counts through collectionView().
// Main queue only.
class CollectionViewLayout : public std::enable_shared_from_this<CollectionViewLayout> {
public:
    virtual ~CollectionViewLayout() = default;
    CollectionViewLayout(const CollectionViewLayout&) = delete;
    CollectionViewLayout& operator=(const CollectionViewLayout&) = delete;

    // The collection view that uses the layout, or null.
    [[nodiscard]] std::shared_ptr<CollectionView> collectionView() const {
        return collectionView_.lock();
    }

    // For subclasses, which call the base first.
    virtual void prepare() {}
    [[nodiscard]] virtual graphics::Size collectionViewContentSize() const { return {}; }
    // The elements whose frames meet the rectangle, in the layout's order. Not const: a
    // layout may adjust what it keeps (a pinned header follows the visible rectangle).
    virtual std::vector<std::shared_ptr<LayoutAttributes>>
    layoutAttributesForElements(const graphics::Rect& rect);
    // Null when the layout has no such item.
    virtual std::shared_ptr<LayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath);
    virtual std::shared_ptr<LayoutAttributes>
    layoutAttributesForSupplementaryView(const std::string& kind, const IndexPath& indexPath);
    // Asked on every change of the collection view's bounds, scrolling included.
    [[nodiscard]] virtual bool shouldInvalidateLayout(const graphics::Rect& /*newBounds*/) {
        return false;
    }

    // Marks the layout for a new prepare() on the collection view's next layout pass.
    void invalidateLayout();
    [[nodiscard]] bool isInvalid() const { return invalid_; }

protected:
    CollectionViewLayout() = default;

private:
    friend class CollectionView;
    std::weak_ptr<CollectionView> collectionView_;
    bool invalid_ = true;
};

} // namespace ui
