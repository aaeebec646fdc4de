#pragma once

#include "ui/IndexPath.h"

#include <memory>
#include <string>

namespace ui {

class CollectionView;
class CollectionViewCell;
class CollectionReusableView;

// What a collection view shows. The counts are read when the view loads its data (its first
// layout pass, reloadData, the end of a batch update); cells and supplementary views are asked
// for as they come into the visible rectangle, and are normally dequeued from the view.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView&) { return 1; }
    virtual int numberOfItemsInSection(CollectionView&, int section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItemAt(CollectionView&,
                                                              const IndexPath& indexPath) = 0;
    // Asked for each supplementary element the layout shows; null shows nothing there.
    virtual std::shared_ptr<CollectionReusableView>
    viewForSupplementaryElementOfKind(CollectionView&, const std::string& /*kind*/,
                                      const IndexPath& /*indexPath*/) {
        return nullptr;
    }
};

} // namespace ui
