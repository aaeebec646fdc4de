/*
 * Registers the nibs of the category chip, the grid's cell and the grid's section header by
 * calling each type's own registration in turn.
 */
#include "Varnelo/browse/BrowseNibs.h"

#include "Varnelo/browse/CategoryCollectionViewCell.h"
#include "Varnelo/browse/GifImageCollectionViewCell.h"
#include "Varnelo/browse/PinterestCollectionView.h"

namespace varnelo {

void registerBrowseNibs() {
    CategoryCollectionViewCell::registerNib();
    GifImageCollectionViewCell::registerNib();
    PinterestCollectionView::registerHeaderNib();
}

} // namespace varnelo
