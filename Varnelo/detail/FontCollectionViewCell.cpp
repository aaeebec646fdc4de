/*
 * Builds and restyles the font picker's cells. makeFontCell makes a prototype-sized cell, adds the
 * sample label to its content view and connects it as the outlet. setSelected then animates that
 * label between a plain look and a rounded purple chip over 0.3 seconds.
 */
#include "Varnelo/detail/FontCollectionViewCell.h"

#include "dispatch/Queue.h"

#include <cassert>

namespace varnelo {
namespace {

// Every cell of the picker shows this sample; only its font changes.
constexpr const char* fontSample = "Aa";

} // namespace

std::shared_ptr<FontCollectionViewCell> FontCollectionViewCell::makeFontCell() {
    // Cell and label share one 56 by 40 frame at the origin, so the label covers the whole cell.
    const auto frame = graphics::Rect{{}, prototypeSize};
    auto cell = make(frame);
    auto label = ui::Label::make(frame);
    label->setText(fontSample);
    label->textColor = graphics::Color::white();
    label->textAlignment = ui::TextAlignment::center;
    cell->contentView()->addSubview(label);
    cell->connect({.fontLabel = label});
    return cell;
}

std::shared_ptr<FontCollectionViewCell> FontCollectionViewCell::make(const graphics::Rect& frame) {
    return std::make_shared<FontCollectionViewCell>(Key{}, frame);
}

void FontCollectionViewCell::connect(Outlets outlets) {
    assert(dispatch::isMainThread());
    outlets_ = std::move(outlets);
}

void FontCollectionViewCell::setSelected(bool selected) {
    ui::CollectionViewCell::setSelected(selected);
    auto label = fontLabel();
    // Before connect, or once the label is gone, only the base selection state changes.
    if (!label)
        return;
    ui::View::animate(restyleDuration, [&] {
        // Masking is turned on in both states so the radius clips the fill; deselecting goes back
        // to radius 0 and a clear background.
        label->layer()->setCornerRadius(selected ? selectedCornerRadius : 0);
        label->layer()->setMasksToBounds(true);
        label->setBackgroundColor(selected ? graphics::Color::systemPurple()
                                           : graphics::Color::clear());
    });
}

} // namespace varnelo
