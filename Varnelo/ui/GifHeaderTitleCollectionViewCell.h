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

    // The view its builder makes and connects.
    struct Outlets {
        std::weak_ptr<ui::Label> titleLabel;
    };
    void connect(Outlets outlets);
    [[nodiscard]] std::shared_ptr<ui::Label> titleLabel() const {
        return outlets_.titleLabel.lock();
    }

private:
    Outlets outlets_;
};

} // namespace varnelo
