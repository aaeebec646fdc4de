/*
 * Builds the tags cell in code: makeWithViews makes a bare cell, adds a dark grey inner collection
 * view with a fresh flow layout inset inside the cell's content view, and connects it as the
 * outlet that collectionView() later locks.
 */
#include "Varnelo/detail/GifTagsCollectionViewCell.h"

#include "dispatch/Queue.h"
#include "ui/FlowLayout.h"

#include <cassert>

namespace varnelo {
namespace {

// Side and top/bottom insets of the inner view: a 300 by 60 frame gives an inner rect at (16, 8)
// sized 268 by 44.
constexpr double margin = 16;
constexpr double verticalInset = 8;

} // namespace

std::shared_ptr<GifTagsCollectionViewCell>
GifTagsCollectionViewCell::make(const graphics::Rect& frame) {
    return std::make_shared<GifTagsCollectionViewCell>(Key{}, frame);
}

std::shared_ptr<GifTagsCollectionViewCell>
GifTagsCollectionViewCell::makeWithViews(const graphics::Rect& frame) {
    auto cell = make(frame);
    auto tags = ui::CollectionView::make(graphics::Rect::make(margin, verticalInset,
                                                              frame.width() - 2 * margin,
                                                              frame.height() - 2 * verticalInset),
                                         ui::FlowLayout::make());
    tags->setBackgroundColor(graphics::Color::darkGray());
    cell->contentView()->addSubview(tags);
    cell->connect({.collectionView = tags});
    return cell;
}

void GifTagsCollectionViewCell::connect(Outlets outlets) {
    // The assert only checks in builds without NDEBUG; elsewhere the store happens on any thread.
    assert(dispatch::isMainThread());
    outlets_ = std::move(outlets);
}

} // namespace varnelo
