#pragma once

#include "services/CardAnimationSettings.h"
#include "ui/CollectionViewCell.h"

#include <memory>

namespace services {

// The base of the cards of a card-animation collection view: it takes the effect the view
// works out for its position, and starts again from the layout's values when reused.
// Main queue only.
class CardAnimationCell : public ui::CollectionViewCell {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<CardAnimationCell> make(const graphics::Rect& frame = {});
    CardAnimationCell(Key, const graphics::Rect& frame) : CardAnimationCell(frame) {}

    // The factor last applied: 1 at the centre, down to the settings' minimum at the edge.
    [[nodiscard]] double cardFactor() const { return cardFactor_; }

    // Shows the effect at the factor; subclasses may restyle further, calling the base first.
    virtual void applyCardAnimation(CardAnimationEffect effect, double factor);

    void prepareForReuse() override;

protected:
    explicit CardAnimationCell(const graphics::Rect& frame = {}) : ui::CollectionViewCell(frame) {}

private:
    double cardFactor_ = 1;
};

} // namespace services
