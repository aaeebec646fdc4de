#include "Varnelo/browse/PinterestLayout.h"

#include "foundation/Console.h"
#include "ui/CollectionView.h"

#include <algorithm>

namespace varnelo {

std::shared_ptr<PinterestLayout> PinterestLayout::make() {
    return std::make_shared<PinterestLayout>(Key{});
}

PinterestLayout::~PinterestLayout() {
    foundation::print("See you from pinterest 😜");
}

double PinterestLayout::contentWidth() const {
    const auto view = collectionView();
    if (!view)
        return 0;
    const auto& insets = view->contentInset();
    return view->bounds().size.width - (insets.left + insets.right);
}

graphics::Size PinterestLayout::collectionViewContentSize() const {
    return {contentWidth(), contentHeight};
}

void PinterestLayout::prepare() {
    ui::CollectionViewLayout::prepare();
    cache.clear();
    // Starting from 0 lets the content shrink with the list (a new search, a removed favourite).
    contentHeight = 0;
    const auto view = collectionView();
    if (!view)
        return;

    const int columns = std::max(1, numberOfColumns);
    const double columnWidth = contentWidth() / columns;
    std::vector<double> xOffsets(static_cast<size_t>(columns));
    for (int column = 0; column < columns; ++column)
        xOffsets[static_cast<size_t>(column)] = column * columnWidth;
    std::vector<double> yOffsets(static_cast<size_t>(columns), 0);

    const int items = view->numberOfItems(0);
    if (items <= 0)
        return;
    if (isHeaderVisible)
        cache.push_back(ui::LayoutAttributes::forSupplementaryView(ui::elementKindSectionHeader,
                                                                   ui::IndexPath::make(0, 0)));

    cache.reserve(cache.size() + static_cast<size_t>(items));
    size_t column = 0;
    for (int item = 0; item < items; ++item) {
        const auto indexPath = ui::IndexPath::make(item, 0);
        const double height = 2 * cellPadding + 0.5 * itemHeight(indexPath);
        const auto frame =
            graphics::Rect::make(xOffsets[column], yOffsets[column], columnWidth, height);
        auto attributes = ui::LayoutAttributes::forCell(indexPath);
        attributes->frame = frame.insetBy(cellPadding, cellPadding);
        cache.push_back(std::move(attributes));
        contentHeight = std::max(contentHeight, frame.maxY());
        yOffsets[column] += height;
        column = column + 1 < yOffsets.size() ? column + 1 : 0;
    }
}

double PinterestLayout::itemHeight(const ui::IndexPath& indexPath) const {
    // The grid sets itself as delegate before it has items; without one an item is just padding.
    const auto answering = delegate.lock();
    return answering ? answering->heightForItem(indexPath) : 0;
}

std::vector<std::shared_ptr<ui::LayoutAttributes>>
PinterestLayout::layoutAttributesForElements(const graphics::Rect& rect) {
    std::vector<std::shared_ptr<ui::LayoutAttributes>> visible;
    for (const auto& attributes : cache) {
        if (!attributes->frame.intersects(rect))
            continue;
        if (attributes->category() == ui::ElementCategory::supplementaryView &&
            attributes->elementKind() == ui::elementKindSectionHeader)
            attributes->frame = headerFrame();
        visible.push_back(attributes);
    }
    return visible;
}

std::shared_ptr<ui::LayoutAttributes>
PinterestLayout::layoutAttributesForItem(const ui::IndexPath& indexPath) {
    if (indexPath.item < 0 || static_cast<size_t>(indexPath.item) >= cache.size())
        return nullptr;
    return cache[static_cast<size_t>(indexPath.item)];
}

std::shared_ptr<ui::LayoutAttributes>
PinterestLayout::layoutAttributesForSupplementaryView(const std::string& kind,
                                                      const ui::IndexPath& indexPath) {
    auto attributes = ui::LayoutAttributes::forSupplementaryView(kind, indexPath);
    if (kind == ui::elementKindSectionHeader)
        attributes->frame = headerFrame();
    return attributes;
}

bool PinterestLayout::shouldInvalidateLayout(const graphics::Rect& /*newBounds*/) {
    return true;
}

graphics::Rect PinterestLayout::headerFrame() const {
    const auto view = collectionView();
    return graphics::Rect::make(0, 0, view ? view->frame().size.width : 0, headerHeight);
}

} // namespace varnelo
