#pragma once

#include "ui/CollectionView.h"
#include "ui/CollectionViewCell.h"

#include <memory>

namespace varnelo {

// A cell of the detail area that hosts an inner collection view for tags; its builder lays it out
// and connects the outlet, and no code gives the inner view a data source or delegate.
// Main queue only.
class GifTagsCollectionViewCell : public ui::CollectionViewCell {
    struct Key {
        explicit Key() = default;
    };

public:
    // Any left out stays unconnected.
    struct Outlets {
        std::weak_ptr<ui::CollectionView> collectionView{};
    };

    static std::shared_ptr<GifTagsCollectionViewCell> make(const graphics::Rect& frame = {});
    // The cell as the upload scene lays it out at `frame`: an empty inner collection view inset
    // within it, built and connected.
    static std::shared_ptr<GifTagsCollectionViewCell> makeWithViews(const graphics::Rect& frame);
    GifTagsCollectionViewCell(Key, const graphics::Rect& frame) : ui::CollectionViewCell(frame) {}

    // Stores the outlet; done before the cell wakes.
    void connect(Outlets outlets);
    [[nodiscard]] std::shared_ptr<ui::CollectionView> collectionView() const {
        return outlets_.collectionView.lock();
    }

private:
    Outlets outlets_;
};

} // namespace varnelo
