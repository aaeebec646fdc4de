#include "ui/CollectionReusableView.h"

namespace ui {

std::shared_ptr<CollectionReusableView> CollectionReusableView::make(const graphics::Rect& frame) {
    return std::make_shared<CollectionReusableView>(Key{}, frame);
}

void CollectionReusableView::apply(const LayoutAttributes& attributes) {
    const Placement placement{attributes.frame, attributes.transform, attributes.alpha,
                              attributes.zIndex, attributes.isHidden};
    if (applied_ == placement)
        return;
    applied_ = placement;
    // Placed from the untransformed frame, as the platform does: the transform applies about
    // the centre afterwards.
    setTransform(graphics::AffineTransform::identity());
    setFrame(placement.frame);
    setTransform(placement.transform);
    setAlpha(placement.alpha);
    setHidden(placement.isHidden);
    layer()->zPosition = placement.zIndex;
}

} // namespace ui
