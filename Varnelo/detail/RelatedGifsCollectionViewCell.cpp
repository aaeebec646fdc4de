/*
 * Builds the related preview cell. registerNib installs a builder under nibName that makes a cell
 * at the nib's square size, fills its content view with a GifPlayerView pinned to every edge, and
 * connects that player as the weak outlet gifPlayer() locks.
 */
#include "Varnelo/detail/RelatedGifsCollectionViewCell.h"

#include "Varnelo/ui/ViewHelpers.h"
#include "dispatch/Queue.h"
#include "ui/Nib.h"

#include <cassert>
#include <vector>

namespace varnelo {
namespace {

// The nib's size; the row's layout sets the real one and the player follows it.
constexpr double previewSide = 100;

} // namespace

// Must run before any collection view dequeues by nibName, since this builder is what connects the
// player.
void RelatedGifsCollectionViewCell::registerNib() {
    ui::Nib::registerNib(nibName, [](const std::shared_ptr<ui::Responder>&) {
        auto cell = make(graphics::Rect::make(0, 0, previewSide, previewSide));
        auto content = cell->contentView();
        // Starts at the content's bounds; the pinned edges keep it matched when the row's layout
        // resizes the cell.
        auto player = GifPlayerView::make(content->bounds());
        pinEdges(player, content);
        cell->connect({.gifPlayer = player});
        // The nib yields this one view, the cell.
        return std::vector<std::shared_ptr<ui::View>>{cell};
    });
}

std::shared_ptr<RelatedGifsCollectionViewCell>
RelatedGifsCollectionViewCell::make(const graphics::Rect& frame) {
    return std::make_shared<RelatedGifsCollectionViewCell>(Key{}, frame);
}

void RelatedGifsCollectionViewCell::connect(Outlets outlets) {
    assert(dispatch::isMainThread());
    outlets_ = std::move(outlets);
}

} // namespace varnelo
