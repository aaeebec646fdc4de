/*
 * Base layout that has no elements and no attributes; invalidation marks the layout and asks its
 * view for a layout pass.
 */
#include "ui/CollectionViewLayout.h"

#include "ui/CollectionView.h"

namespace ui {

std::vector<std::shared_ptr<LayoutAttributes>>
CollectionViewLayout::layoutAttributesForElements(const graphics::Rect&) {
    return {};
}

std::shared_ptr<LayoutAttributes> CollectionViewLayout::layoutAttributesForItem(const IndexPath&) {
    return nullptr;
}

std::shared_ptr<LayoutAttributes>
CollectionViewLayout::layoutAttributesForSupplementaryView(const std::string&, const IndexPath&) {
    return nullptr;
}

void CollectionViewLayout::invalidateLayout() {
    // The view reads this flag on its next layout pass; with no view, only the flag is set.
    invalid_ = true;
    if (auto view = collectionView())
        view->setNeedsLayout();
}

} // namespace ui
