#pragma once

#include "ui/CollectionViewCell.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <functional>
#include <memory>

namespace varnelo {

// A cell of the detail area with a user's name and picture and share and love buttons. Woken
// from its scene it clips the picture to a circle (semicircular ends when wider than tall);
// each button calls its handler once a tap, when one is set (no screen sets them). Made in
// code it is empty and unstyled. Main queue only.
class GifActionsCollectionViewCell : public ui::CollectionViewCell {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* shareAction = "shareBtnDidTap:";
    static constexpr const char* loveAction = "loveBtnDidTap:";

    // Any left out stays unconnected.
    struct Outlets {
        std::weak_ptr<ui::Label> usernameLabel{};
        std::weak_ptr<ui::ImageView> userImage{};
        std::weak_ptr<ui::View> containerView{};
    };

    static std::shared_ptr<GifActionsCollectionViewCell> make(const graphics::Rect& frame = {});
    // The cell as the upload scene lays it out at `frame`: the picture and name on the left, the
    // share and love buttons on the right sending their actions to the cell, all in one
    // container, built and connected; woken by its scene.
    static std::shared_ptr<GifActionsCollectionViewCell> makeWithViews(const graphics::Rect& frame);
    GifActionsCollectionViewCell(Key, const graphics::Rect& frame);

    // Stores the outlets; done before the cell wakes.
    void connect(Outlets outlets);
    [[nodiscard]] std::shared_ptr<ui::Label> usernameLabel() const {
        return outlets_.usernameLabel.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::ImageView> userImage() const {
        return outlets_.userImage.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::View> containerView() const {
        return outlets_.containerView.lock();
    }
    std::function<void()> shareBtnHandler;
    std::function<void()> loveBtnHandler;

    // Cuts userImage to a circle at its height as it is now.
    void awakeFromNib() override;
    // Button actions; the sender plays no part.
    void shareBtnDidTap();
    void loveBtnDidTap();

private:
    Outlets outlets_;
};

} // namespace varnelo
