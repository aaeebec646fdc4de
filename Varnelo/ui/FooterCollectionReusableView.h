#pragma once

#include "ui/Button.h"
#include "ui/CollectionReusableView.h"

#include <memory>

namespace varnelo {

// A footer with a "more" button, which it rounds and outlines in the button's tint once
// loaded. The button has no action of the app's. Main queue only.
class FooterCollectionReusableView : public ui::CollectionReusableView {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<FooterCollectionReusableView> make(const graphics::Rect& frame = {});
    FooterCollectionReusableView(Key, const graphics::Rect& frame)
        : ui::CollectionReusableView(frame) {}

    // The view its builder makes and connects before awakeFromNib.
    struct Outlets {
        std::weak_ptr<ui::Button> moreButton;
    };
    void connect(Outlets outlets);
    [[nodiscard]] std::shared_ptr<ui::Button> moreButton() const {
        return outlets_.moreButton.lock();
    }

    void awakeFromNib() override;

private:
    Outlets outlets_;
};

} // namespace varnelo
