#pragma once

#include "Varnelo/media/GifPlayerView.h"
#include "ui/CollectionViewCell.h"

#include <memory>

namespace varnelo {

// One small looping preview of the related-items row. Made by its nib,
// "RelatedGifsCollectionCell", which fills the cell with its player view; a cell made in code
// has no player. Main queue only.
class RelatedGifsCollectionViewCell : public ui::CollectionViewCell {
    struct Key {
        explicit Key() = default;
    };

public:
    // The nib's name and the cell's reuse identifier alike.
    static constexpr const char* nibName = "RelatedGifsCollectionCell";

    // Any left out stays unconnected.
    struct Outlets {
        std::weak_ptr<GifPlayerView> gifPlayer{};
    };

    // Registers the nib that builds the cell with its player connected.
    static void registerNib();
    static std::shared_ptr<RelatedGifsCollectionViewCell> make(const graphics::Rect& frame = {});
    RelatedGifsCollectionViewCell(Key, const graphics::Rect& frame)
        : ui::CollectionViewCell(frame) {}

    // Stores the outlet; done before the cell wakes.
    void connect(Outlets outlets);
    [[nodiscard]] std::shared_ptr<GifPlayerView> gifPlayer() const {
        return outlets_.gifPlayer.lock();
    }

private:
    Outlets outlets_;
};

} // namespace varnelo
