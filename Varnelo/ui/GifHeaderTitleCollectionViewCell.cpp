/*
 * Title cell built only through make. It holds its label weakly, so titleLabel is null once the
 * label is gone.
 */
#include "Varnelo/ui/GifHeaderTitleCollectionViewCell.h"

namespace varnelo {

std::shared_ptr<GifHeaderTitleCollectionViewCell>
GifHeaderTitleCollectionViewCell::make(const graphics::Rect& frame) {
    return std::make_shared<GifHeaderTitleCollectionViewCell>(Key{}, frame);
}

void GifHeaderTitleCollectionViewCell::connect(Outlets outlets) {
    outlets_ = std::move(outlets);
}

} // namespace varnelo
