/*
 * A collection cell that turns one factor into a uniform scale, an alpha, or both. It resets both
 * on reuse, so a recycled card does not carry over the shrink or fade of the card it showed
 * before.
 */
#include "services/CardAnimationCell.h"

namespace services {

std::shared_ptr<CardAnimationCell> CardAnimationCell::make(const graphics::Rect& frame) {
    return std::make_shared<CardAnimationCell>(Key{}, frame);
}

void CardAnimationCell::applyCardAnimation(CardAnimationEffect effect, double factor) {
    cardFactor_ = factor;
    const bool scales =
        effect == CardAnimationEffect::scale || effect == CardAnimationEffect::scaleAndFade;
    const bool fades =
        effect == CardAnimationEffect::fade || effect == CardAnimationEffect::scaleAndFade;
    setTransform(scales ? graphics::AffineTransform::scale(factor, factor)
                        : graphics::AffineTransform::identity());
    // With scaleAndFade at 0.7 the card is drawn at 70% size and 70% alpha; none leaves the
    // identity transform and alpha 1.
    setAlpha(fades ? factor : 1);
}

void CardAnimationCell::prepareForReuse() {
    ui::CollectionViewCell::prepareForReuse();
    cardFactor_ = 1;
    setTransform(graphics::AffineTransform::identity());
    setAlpha(1);
}

} // namespace services
