#pragma once

#include "Varnelo/media/GifPlayerView.h"
#include "services/AnimationView.h"
#include "services/CardAnimationCell.h"
#include "ui/ImageView.h"
#include "ui/IndexPath.h"
#include "ui/Label.h"

#include <functional>
#include <memory>
#include <optional>

namespace varnelo {

// One animated card: an item's video looping in its player view over a loading animation,
// with the item's user name and title. Its button hands the card's index path to
// `btnTapHandler`. Made only by its nib, "GifsCollectionViewCell"; the player keeps playing
// until the card is reused, which also clears the name and title it showed. Main queue only.
class GifsCollectionViewCell : public services::CardAnimationCell {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* nibName = "GifsCollectionViewCell";
    static constexpr const char* spinnerAnimationName = "3088-loading";
    static constexpr const char* moreButtonAction = "moreButtonDidTap:";
    static constexpr const char* goneLine = "im gone ";

    // Registers the nib that builds the card with its outlets and its button connected.
    static void registerNib();

    GifsCollectionViewCell(Key, const graphics::Rect& frame);
    ~GifsCollectionViewCell() override;

    struct Outlets {
        std::weak_ptr<services::AnimationView> spinnerAnimation;
        std::weak_ptr<ui::Label> username;
        std::weak_ptr<ui::ImageView> userPicture;
        std::weak_ptr<ui::Label> gifTitle;
        std::weak_ptr<GifPlayerView> playerLayer;
    };
    // Stores the outlets; the nib connects them before awakeFromNib.
    void connect(Outlets outlets);

    [[nodiscard]] std::shared_ptr<services::AnimationView> spinnerAnimation() const {
        return outlets_.spinnerAnimation.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Label> username() const { return outlets_.username.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> userPicture() const {
        return outlets_.userPicture.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Label> gifTitle() const { return outlets_.gifTitle.lock(); }
    [[nodiscard]] std::shared_ptr<GifPlayerView> playerLayer() const {
        return outlets_.playerLayer.lock();
    }

    // The index path of the item the card shows, set by its screen.
    [[nodiscard]] std::optional<ui::IndexPath> sectionIndex() const { return sectionIndex_; }
    void setSectionIndex(std::optional<ui::IndexPath> sectionIndex);

    std::function<void(const ui::IndexPath&)> btnTapHandler;

    void awakeFromNib() override;
    // On a later main-queue turn, once the outlets have their final frames: starts the loading
    // animation, looping, and rounds the user's picture.
    void setupViews();
    // Stops the video and clears the name and title, so a reused card shows nothing of the
    // item it showed before until it is configured again.
    void prepareForReuse() override;
    // The button's action: hands `sectionIndex` to the handler when both are there.
    void moreButtonDidTap();

private:
    void startSpinner();
    void roundUserPicture();

    Outlets outlets_;
    std::optional<ui::IndexPath> sectionIndex_;
};

} // namespace varnelo
