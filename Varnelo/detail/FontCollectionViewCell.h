#pragma once

#include "ui/CollectionViewCell.h"
#include "ui/Label.h"

#include <memory>

namespace varnelo {

// A cell of the detail screen's font picker: its label, from the picker's prototype, shows a
// sample in one family's font, and is drawn as a purple chip while the cell is selected.
// Main queue only.
class FontCollectionViewCell : public ui::CollectionViewCell {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* identifier = "FontCollectionViewCell";
    static constexpr double restyleDuration = 0.3;
    static constexpr double selectedCornerRadius = 10;
    // The prototype's size, which the picker gives each of its items.
    static constexpr graphics::Size prototypeSize{56, 40};

    // The picker's prototype: a cell whose label fills it and shows the same white sample,
    // centred, in every cell; the label is connected as the outlet.
    static std::shared_ptr<FontCollectionViewCell> makeFontCell();
    static std::shared_ptr<FontCollectionViewCell> make(const graphics::Rect& frame = {});
    FontCollectionViewCell(Key, const graphics::Rect& frame) : ui::CollectionViewCell(frame) {}

    struct Outlets {
        std::weak_ptr<ui::Label> fontLabel;
    };
    void connect(Outlets outlets);
    [[nodiscard]] std::shared_ptr<ui::Label> fontLabel() const { return outlets_.fontLabel.lock(); }

    // Every change of the selection, by the user or by the data source, restyles the label.
    void setSelected(bool selected) override;

private:
    Outlets outlets_;
};

} // namespace varnelo
