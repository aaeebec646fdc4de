#include "Varnelo/ui/GifHeaderTitleCollectionViewCell.h"

namespace varnelo {

std::shared_ptr<GifHeaderTitleCollectionViewCell>
GifHeaderTitleCollectionViewCell::make(const graphics::Rect& frame) {
    return std::make_shared<GifHeaderTitleCollectionViewCell>(Key{}, frame);
}

} // namespace varnelo
