/*
 * Sets up a flow-laid collection view. For each card it works out a factor from the distance
 * between the card's centre and the middle of the visible bounds, along the scroll axis, and hands
 * that factor with the configured effect to each CardAnimationCell.
 */
#include "services/CardAnimationCollectionView.h"

#include "services/CardAnimationCell.h"

#include <algorithm>
#include <cmath>

namespace services {

std::shared_ptr<CardAnimationCollectionView>
CardAnimationCollectionView::make(const graphics::Rect& frame) {
    auto view = std::make_shared<CardAnimationCollectionView>(Key{}, frame);
    view->setCollectionViewLayout(ui::FlowLayout::make());
    return view;
}

std::shared_ptr<ui::FlowLayout> CardAnimationCollectionView::flowLayout() const {
    return std::dynamic_pointer_cast<ui::FlowLayout>(collectionViewLayout());
}

double CardAnimationCollectionView::cardFactor(const ui::CollectionViewCell& cell) const {
    const auto layout = flowLayout();
    // When no flow layout is installed, the distance is measured vertically.
    const bool vertical = !layout || layout->scrollDirection == ui::ScrollDirection::vertical;
    const auto visible = bounds();
    const auto centre = cell.center();
    const double distance =
        vertical ? std::abs(centre.y - visible.midY()) : std::abs(centre.x - visible.midX());
    const double halfExtent = (vertical ? visible.height() : visible.width()) / 2;
    // An empty visible extent gives reach 0, so every card gets factor 1 instead of a division by
    // zero.
    const double reach = halfExtent > 0 ? std::min(1.0, distance / halfExtent) : 0;
    const double eased = animationSettings.falloff == CardAnimationFalloff::easeOut
                             ? 1 - (1 - reach) * (1 - reach)
                             : reach;
    const double minimum = std::clamp(animationSettings.minimumScale, 0.0, 1.0);
    // Worked example: a height of 400 with the card centre 100 from the middle gives reach 0.5. A
    // minimum of 0.6 then gives 0.8 for linear, or 0.7 from easeOut's 0.75.
    return 1 - (1 - minimum) * eased;
}

void CardAnimationCollectionView::animateCell(ui::CollectionViewCell& cell) {
    if (auto* card = dynamic_cast<CardAnimationCell*>(&cell))
        card->applyCardAnimation(animationSettings.effect, cardFactor(cell));
}

void CardAnimationCollectionView::animateVisibleCells() {
    for (const auto& cell : visibleCells())
        animateCell(*cell);
}

} // namespace services
