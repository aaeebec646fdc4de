#include "Varnelo/detail/GifTagsCollectionViewCell.h"

namespace varnelo {

std::shared_ptr<GifTagsCollectionViewCell>
GifTagsCollectionViewCell::make(const graphics::Rect& frame) {
    return std::make_shared<GifTagsCollectionViewCell>(Key{}, frame);
}

} // namespace varnelo
