#include "Varnelo/detail/FontCollectionViewCell.h"

namespace varnelo {

std::shared_ptr<FontCollectionViewCell> FontCollectionViewCell::make(const graphics::Rect& frame) {
    return std::make_shared<FontCollectionViewCell>(Key{}, frame);
}

void FontCollectionViewCell::setSelected(bool selected) {
    ui::CollectionViewCell::setSelected(selected);
    auto label = fontLabel.lock();
    if (!label)
        return;
    ui::View::animate(restyleDuration, [&] {
        label->layer()->setCornerRadius(selected ? selectedCornerRadius : 0);
        label->layer()->setMasksToBounds(true);
        label->setBackgroundColor(selected ? graphics::Color::systemPurple()
                                           : graphics::Color::clear());
    });
}

} // namespace varnelo
