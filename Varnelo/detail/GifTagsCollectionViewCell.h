#pragma once

#include "ui/CollectionView.h"
#include "ui/CollectionViewCell.h"

#include <memory>

namespace varnelo {

// A cell of the detail area that hosts an inner collection view for tags; its scene lays it out
// and connects the outlet, and no code gives the inner view a data source, delegate or layout.
// Main queue only.
class GifTagsCollectionViewCell : public ui::CollectionViewCell {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<GifTagsCollectionViewCell> make(const graphics::Rect& frame = {});
    GifTagsCollectionViewCell(Key, const graphics::Rect& frame) : ui::CollectionViewCell(frame) {}

    // Outlet.
    std::weak_ptr<ui::CollectionView> collectionView;
};

} // namespace varnelo
