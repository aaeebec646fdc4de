#include "Varnelo/browse/BrowseNibs.h"

#include "Varnelo/browse/CategoryCollectionViewCell.h"
#include "Varnelo/browse/GifImageCollectionViewCell.h"
#include "Varnelo/browse/PinterestCollectionView.h"
#include "ui/CollectionReusableView.h"
#include "ui/Nib.h"

namespace varnelo {

void registerBrowseNibs() {
    CategoryCollectionViewCell::registerNib();
    GifImageCollectionViewCell::registerNib();
    // The grid registers a header but its layout never shows one: an empty view will do.
    ui::Nib::registerNib(
        PinterestCollectionView::headerIdentifier, [](const std::shared_ptr<ui::Responder>&) {
            return std::vector<std::shared_ptr<ui::View>>{ui::CollectionReusableView::make()};
        });
}

} // namespace varnelo
