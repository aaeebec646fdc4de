#include "ui/LayoutAttributes.h"

namespace ui {

std::shared_ptr<LayoutAttributes> LayoutAttributes::forCell(const IndexPath& indexPath) {
    return std::make_shared<LayoutAttributes>(Key{}, ElementCategory::cell, std::string{},
                                              indexPath);
}

std::shared_ptr<LayoutAttributes>
LayoutAttributes::forSupplementaryView(std::string kind, const IndexPath& indexPath) {
    return std::make_shared<LayoutAttributes>(Key{}, ElementCategory::supplementaryView,
                                              std::move(kind), indexPath);
}

void LayoutAttributes::refillCells(CellBlock& block,
                                   std::vector<std::shared_ptr<LayoutAttributes>>& elements,
                                   std::size_t first, int count, int section) {
    // Reusing spares one allocation and, for every item, a reference count taken and dropped
    // again on the block's one shared counter, which made up most of a preparation's time.
    if (isOnlyHeldBy(block, elements, first, count, section)) {
        for (LayoutAttributes& attributes : *block)
            attributes =
                LayoutAttributes(Key{}, ElementCategory::cell, std::string{}, attributes.indexPath);
        return;
    }
    elements.resize(first);
    block = std::make_shared<std::vector<LayoutAttributes>>();
    block->reserve(static_cast<std::size_t>(count));
    for (int item = 0; item < count; ++item)
        block->emplace_back(Key{}, ElementCategory::cell, std::string{},
                            IndexPath::make(item, section));
    elements.reserve(first + block->size());
    for (LayoutAttributes& attributes : *block)
        elements.emplace_back(block, &attributes);
}

// True when the block's only owners are `block` itself and, in order, the elements that point
// into it: then nobody else sees the attributes change.
bool LayoutAttributes::isOnlyHeldBy(const CellBlock& block,
                                    const std::vector<std::shared_ptr<LayoutAttributes>>& elements,
                                    std::size_t first, int count, int section) {
    if (!block || count <= 0 || block->size() != static_cast<std::size_t>(count) ||
        block.use_count() != count + 1 || elements.size() != first + block->size())
        return false;
    return block->front().indexPath.section == section &&
           elements[first].get() == &block->front() && elements.back().get() == &block->back();
}

} // namespace ui
