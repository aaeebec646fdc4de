#pragma once

#include "graphics/Geometry.h"
#include "ui/IndexPath.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ui {

enum class ElementCategory { cell, supplementaryView };

// The element kinds a flow layout places besides its cells.
inline const std::string elementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline const std::string elementKindSectionFooter = "UICollectionElementKindSectionFooter";

// Where and how a layout puts one element of a collection view. A layout keeps these as
// reference objects and may change one it has handed out (a pinned header moves with the
// visible rectangle), so the collection view applies them on every layout pass.
//
// A layout that rebuilds every cell's attributes on each preparation makes them with
// refillCells, in one allocation instead of one per item.
class LayoutAttributes {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<LayoutAttributes> forCell(const IndexPath& indexPath);
    static std::shared_ptr<LayoutAttributes> forSupplementaryView(std::string kind,
                                                                  const IndexPath& indexPath);
    // The attributes of one section's cells, made in one allocation; see refillCells.
    using CellBlock = std::shared_ptr<std::vector<LayoutAttributes>>;
    // Makes elements[first ..< first + count] fresh attributes of the cells of items
    // 0 ..< count in the section, and elements[0 ..< first] slots for the caller to fill. Every
    // pointer shares the block's ownership, so a caller that keeps any one of them keeps it
    // valid. While none is held outside `elements`, the block that the previous refill left in
    // `block` is reset in place; otherwise a new block replaces it.
    static void refillCells(CellBlock& block,
                            std::vector<std::shared_ptr<LayoutAttributes>>& elements,
                            std::size_t first, int count, int section);
    LayoutAttributes(Key, ElementCategory category, std::string kind, const IndexPath& indexPath)
        : indexPath(indexPath), category_(category), elementKind_(std::move(kind)) {}

    [[nodiscard]] ElementCategory category() const { return category_; }
    // Empty for a cell.
    [[nodiscard]] const std::string& elementKind() const { return elementKind_; }

    IndexPath indexPath;
    graphics::Rect frame;
    graphics::AffineTransform transform;
    double alpha = 1;
    // Elements with a higher z index are drawn above the others.
    int zIndex = 0;
    bool isHidden = false;

private:
    [[nodiscard]] static bool
    isOnlyHeldBy(const CellBlock& block,
                 const std::vector<std::shared_ptr<LayoutAttributes>>& elements, std::size_t first,
                 int count, int section);

    ElementCategory category_;
    std::string elementKind_;
};

} // namespace ui
