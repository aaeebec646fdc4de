#pragma once

#include "services/CardAnimationSettings.h"
#include "ui/CollectionView.h"
#include "ui/FlowLayout.h"

#include <memory>

namespace services {

// A collection view of cards that shrink or fade as they move away from the centre of the
// visible rectangle. Its layout is the kit's flow layout, so sections, headers and pinned
// headers work as they do there. The effect is applied when asked (a card about to be shown,
// every scroll step), to CardAnimationCell cards; other cells are left as the layout places
// them. Main queue only.
class CardAnimationCollectionView : public ui::CollectionView {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<CardAnimationCollectionView> make(const graphics::Rect& frame);
    CardAnimationCollectionView(Key, const graphics::Rect& frame) : ui::CollectionView(frame) {}

    // The configuration front; a change shows at the next animate call.
    CardAnimationSettings animationSettings;

    [[nodiscard]] std::shared_ptr<ui::FlowLayout> flowLayout() const;

    // The factor for the cell where it stands now: 1 at the centre of the visible rectangle,
    // falling to the minimum at half the visible extent from it and beyond.
    [[nodiscard]] double cardFactor(const ui::CollectionViewCell& cell) const;
    // Applies the effect to one card, or to every visible card.
    void animateCell(ui::CollectionViewCell& cell);
    void animateVisibleCells();
};

} // namespace services
