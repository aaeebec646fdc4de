#pragma once

namespace varnelo {

// Registers the nibs of the browsing views: the search screen's category chip
// ("CategoryCollectionViewCell"), the grid's cell ("RelatedGifsCollectionViewCell") and its
// section header ("HeadCollectionReusableView"). Registering again replaces them.
// Main queue only.
void registerBrowseNibs();

} // namespace varnelo
