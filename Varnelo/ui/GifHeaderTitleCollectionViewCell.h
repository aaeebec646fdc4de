#pragma once

#include "ui/CollectionViewCell.h"
#include "ui/Label.h"

#include <memory>

namespace varnelo {

// A cell that shows a title in the label its builder connects. Main queue only.
class GifHeaderTitleCollectionViewCell : public ui::CollectionViewCell {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<GifHeaderTitleCollectionViewCell> make(const graphics::Rect& frame = {});
    GifHeaderTitleCollectionViewCell(Key, const graphics::Rect& frame)
        : ui::CollectionViewCell(frame) {}

    std::weak_ptr<ui::Label> titleLabel;
};

} // namespace varnelo
