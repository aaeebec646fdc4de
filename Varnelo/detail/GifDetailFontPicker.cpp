/*
 * Backs the font picker's collection view. It has one section listing the family names in
 * fontsArray_, which configure fills. Each cell shows its family in that face and is selected when
 * the active text's font shares the family. Picking a cell gives the active text that family at
 * its current size, then reloads so the selection follows.
 */
#include "Varnelo/detail/FontCollectionViewCell.h"
#include "Varnelo/detail/GifDetailRules.h"
#include "Varnelo/detail/GifDetailViewController.h"

#include <cassert>

namespace varnelo {
namespace {

// False when there is no active text or when it has no font.
bool sameFamily(const ui::Font& font, const std::shared_ptr<ui::TextView>& text) {
    return text && text->font() && text->font()->familyName() == font.familyName();
}

} // namespace

std::shared_ptr<ui::CollectionView> GifDetailViewController::collectionView() const {
    return outlets_.collectionView.lock();
}

int GifDetailViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    // The section index is ignored, because there is only one list.
    return static_cast<int>(fontsArray_.size());
}

std::shared_ptr<ui::CollectionViewCell>
GifDetailViewController::cellForItemAt(ui::CollectionView& picker, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<FontCollectionViewCell>(
        picker.dequeueReusableCell(FontCollectionViewCell::identifier, indexPath));
    assert(cell && "the picker's prototype makes font cells");
    auto label = cell->fontLabel();
    if (!label)
        return cell;
    // at() throws when the row is outside fontsArray_.
    label->setFont(gifdetail::pickerCellFont(fontsArray_.at(indexPath.row())));
    // The comparison uses the label's font as just set, which is the fallback face when the family
    // has no font.
    cell->setSelected(sameFamily(label->font(), activeTextView_));
    return cell;
}

void GifDetailViewController::didSelectItemAt(ui::CollectionView& picker,
                                              const ui::IndexPath& indexPath) {
    if (activeTextView_)
        activeTextView_->setFont(
            gifdetail::pickedFont(fontsArray_.at(indexPath.row()), activeTextView_->font()));
    // The reload runs even with no active text, so the cells' selection is always redrawn.
    picker.reloadData();
}

} // namespace varnelo
