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

} // namespace ui
