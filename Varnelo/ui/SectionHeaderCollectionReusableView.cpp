/*
 * Section header built only through make; the private Key keeps the constructor from other
 * callers.
 */
#include "Varnelo/ui/SectionHeaderCollectionReusableView.h"

namespace varnelo {

std::shared_ptr<SectionHeaderCollectionReusableView>
SectionHeaderCollectionReusableView::make(const graphics::Rect& frame) {
    return std::make_shared<SectionHeaderCollectionReusableView>(Key{}, frame);
}

} // namespace varnelo
