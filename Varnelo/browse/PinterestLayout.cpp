/*
 * Builds the staggered grid's frames in prepare and serves them from one cache: prepare reads the
 * item count of section 0, fills the cache (header slot first when shown) and places each cell in
 * the next column in turn, while the query methods only read or copy that cache. The weakly held
 * delegate supplies heights and the collection view supplies the width, so a layout without a view
 * has zero width and no items.
 */
#include "Varnelo/browse/PinterestLayout.h"

#include "foundation/Console.h"
#include "ui/CollectionView.h"

#include <algorithm>

namespace varnelo {
namespace {

// The grid sets itself as delegate before it has items; without one an item is just padding.
double itemHeight(const std::shared_ptr<PinterestLayoutDelegate>& answering,
                  const ui::IndexPath& indexPath) {
    return answering ? answering->heightForItem(indexPath) : 0;
}

} // namespace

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
    // Example: bounds 375 wide with insets of 10 left and 10 right give 355.
    return view->bounds().size.width - (insets.left + insets.right);
}

graphics::Size PinterestLayout::collectionViewContentSize() const {
    return {contentWidth(), contentHeight};
}

void PinterestLayout::prepare() {
    ui::CollectionViewLayout::prepare();
    // Starting from 0 lets the content shrink with the list (a new search, a removed favourite).
    contentHeight = 0;
    const auto view = collectionView();
    const int items = view ? view->numberOfItems(0) : 0;
    // With no items the cache and the cell block are both dropped, so queries find nothing and the
    // content size is the width by 0.
    if (items <= 0) {
        cache.clear();
        cellBlock_.reset();
        return;
    }

    // Kept at 1 or more so the division and the round robin never meet zero columns; example: 355
    // over 2 gives columns 177.5 wide starting at x 0 and 177.5.
    const int columns = std::max(1, numberOfColumns);
    const double columnWidth = contentWidth() / columns;
    std::vector<double> xOffsets(static_cast<size_t>(columns));
    for (int column = 0; column < columns; ++column)
        xOffsets[static_cast<size_t>(column)] = column * columnWidth;
    std::vector<double> yOffsets(static_cast<size_t>(columns), 0);

    const size_t firstCell = isHeaderVisible ? 1 : 0;
    ui::LayoutAttributes::refillCells(cellBlock_, cache, firstCell, items, 0);
    // Overwrites the slot left before the first cell with a fresh header element at index 0,0.
    if (isHeaderVisible)
        cache.front() = ui::LayoutAttributes::forSupplementaryView(ui::elementKindSectionHeader,
                                                                   ui::IndexPath::make(0, 0));

    // Asked once per item, so the delegate is looked up once per preparation.
    const auto answering = delegate.lock();
    size_t column = 0;
    for (int item = 0; item < items; ++item) {
        ui::LayoutAttributes& attributes = *cache[firstCell + static_cast<size_t>(item)];
        // Example: padding 4.5 and an item height of 200 give a slot 109 high; the inset below
        // trims 4.5 from each side, leaving a cell 100 high and columnWidth − 9 wide, and the next
        // item in this column starts 109 lower.
        const double height = 2 * cellPadding + 0.5 * itemHeight(answering, attributes.indexPath);
        const auto frame =
            graphics::Rect::make(xOffsets[column], yOffsets[column], columnWidth, height);
        attributes.frame = frame.insetBy(cellPadding, cellPadding);
        contentHeight = std::max(contentHeight, frame.maxY());
        yOffsets[column] += height;
        column = column + 1 < yOffsets.size() ? column + 1 : 0;
    }
}

std::vector<std::shared_ptr<ui::LayoutAttributes>>
PinterestLayout::layoutAttributesForElements(const graphics::Rect& rect) {
    std::vector<std::shared_ptr<ui::LayoutAttributes>> visible;
    for (const auto& attributes : cache) {
        // The test uses the frame the element already has; a header that passes has its frame set
        // to the full-width one before it is returned, and that change stays in the cache.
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
    // The section is ignored and the raw item number indexes the cache; outside it the answer is
    // null.
    if (indexPath.item < 0 || static_cast<size_t>(indexPath.item) >= cache.size())
        return nullptr;
    return cache[static_cast<size_t>(indexPath.item)];
}

std::shared_ptr<ui::LayoutAttributes>
PinterestLayout::layoutAttributesForSupplementaryView(const std::string& kind,
                                                      const ui::IndexPath& indexPath) {
    // A new element on every call; kinds other than the section header keep the frame
    // forSupplementaryView gives them.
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
    // Uses the view's frame width, not contentWidth, so the header ignores the content insets that
    // narrow the columns; 0 wide without a view.
    return graphics::Rect::make(0, 0, view ? view->frame().size.width : 0, headerHeight);
}

} // namespace varnelo
