/*
 * Footer built only through make, whose private Key blocks direct construction. Its more button is
 * styled once awakeFromNib runs, so connect must come before that.
 */
#include "Varnelo/ui/FooterCollectionReusableView.h"

namespace varnelo {

std::shared_ptr<FooterCollectionReusableView>
FooterCollectionReusableView::make(const graphics::Rect& frame) {
    return std::make_shared<FooterCollectionReusableView>(Key{}, frame);
}

void FooterCollectionReusableView::connect(Outlets outlets) {
    outlets_ = std::move(outlets);
}

void FooterCollectionReusableView::awakeFromNib() {
    ui::CollectionReusableView::awakeFromNib();
    // With no button, because it was never connected or is already released, the footer stays
    // unstyled.
    const auto button = moreButton();
    if (!button)
        return;
    const auto& layer = button->layer();
    layer->setCornerRadius(15);
    layer->setBorderWidth(1.5);
    layer->setBorderColor(button->tintColor());
}

} // namespace varnelo
