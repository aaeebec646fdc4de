#pragma once

#include "ui/CollectionViewCell.h"
#include "ui/Label.h"

#include <memory>

namespace varnelo {

// A chip of the search screen's category strip: a coloured container with the category's
// name. It is made only by its nib, "CategoryCollectionViewCell", and has no behaviour of its
// own. Main queue only.
class CategoryCollectionViewCell : public ui::CollectionViewCell {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* nibName = "CategoryCollectionViewCell";
    static constexpr double width = 135;
    static constexpr double height = 60;

    // Registers the nib that builds the chip with its outlets connected.
    static void registerNib();

    CategoryCollectionViewCell(Key, const graphics::Rect& frame) : ui::CollectionViewCell(frame) {}

    struct Outlets {
        std::weak_ptr<ui::Label> categoryLabel;
        std::weak_ptr<ui::View> categoryContainer;
    };
    void connect(Outlets outlets);

    [[nodiscard]] std::shared_ptr<ui::Label> categoryLabel() const {
        return outlets_.categoryLabel.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::View> categoryContainer() const {
        return outlets_.categoryContainer.lock();
    }

private:
    Outlets outlets_;
};

} // namespace varnelo
