#pragma once

#include "ui/CollectionReusableView.h"
#include "ui/Label.h"

#include <memory>

namespace varnelo {

// The header of a section of cards: one title. Its nib, "GifCardsCollectionReusableView",
// connects the title label; made in code it has none. Main queue only.
class GifCardsCollectionReusableView : public ui::CollectionReusableView {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* nibName = "GifCardsCollectionReusableView";
    static constexpr double height = 52;

    static std::shared_ptr<GifCardsCollectionReusableView> make(const graphics::Rect& frame = {});
    // Registers the nib that builds the header with its title label.
    static void registerNib();
    GifCardsCollectionReusableView(Key, const graphics::Rect& frame)
        : ui::CollectionReusableView(frame) {}

    struct Outlets {
        std::weak_ptr<ui::Label> titleForSection;
    };
    // Stores the outlets; the nib connects them before awakeFromNib.
    void connect(Outlets outlets);

    [[nodiscard]] std::shared_ptr<ui::Label> titleForSection() const {
        return outlets_.titleForSection.lock();
    }

private:
    Outlets outlets_;
};

} // namespace varnelo
