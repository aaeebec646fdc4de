#pragma once

#include "graphics/Geometry.h"
#include "ui/IndexPath.h"

#include <memory>
#include <string>

namespace ui {

enum class ElementCategory { cell, supplementaryView };

// The element kinds a flow layout places besides its cells.
inline const std::string elementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline const std::string elementKindSectionFooter = "UICollectionElementKindSectionFooter";

// Where and how a layout puts one element of a collection view. A layout keeps these as
// reference objects and may change one it has handed out (a pinned header moves with the
// visible rectangle), so the collection view applies them on every layout pass.
class LayoutAttributes {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<LayoutAttributes> forCell(const IndexPath& indexPath);
    static std::shared_ptr<LayoutAttributes> forSupplementaryView(std::string kind,
                                                                  const IndexPath& indexPath);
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
    ElementCategory category_;
    std::string elementKind_;
};

} // namespace ui
