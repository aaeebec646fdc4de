#include "Varnelo/detail/FontCollectionViewCell.h"
#include "Varnelo/detail/GifDetailViewController.h"

#include <cassert>

namespace varnelo {
namespace {

// What a label given no font shows: the platform's default face and size for labels.
constexpr double defaultLabelFontSize = 17;

bool sameFamily(const ui::Font& font, const std::shared_ptr<ui::TextView>& text) {
    return text && text->font() && text->font()->familyName() == font.familyName();
}

} // namespace

int GifDetailViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(fontsArray.size());
}

std::shared_ptr<ui::CollectionViewCell>
GifDetailViewController::cellForItemAt(ui::CollectionView& picker, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<FontCollectionViewCell>(
        picker.dequeueReusableCell(FontCollectionViewCell::identifier, indexPath));
    assert(cell && "the picker's prototype makes font cells");
    auto label = cell->fontLabel.lock();
    if (!label)
        return cell;
    const auto family = ui::Font::named(fontsArray.at(indexPath.row()), pickerFontSize);
    label->setFont(family.value_or(ui::Font::systemFont(defaultLabelFontSize)));
    cell->setSelected(sameFamily(label->font(), activeTextView));
    return cell;
}

void GifDetailViewController::didSelectItemAt(ui::CollectionView& picker,
                                              const ui::IndexPath& indexPath) {
    if (activeTextView) {
        const auto& current = activeTextView->font();
        const double size = current ? current->pointSize() : pickerFontSize;
        activeTextView->setFont(ui::Font::named(fontsArray.at(indexPath.row()), size));
    }
    picker.reloadData();
}

} // namespace varnelo
