#pragma once

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ViewController.h"

#include <memory>

namespace services {
class AnimationView;
}

namespace varnelo {

class PinterestCollectionView;

// The profile tab, built from the nib "ProfileViewController": a looping header animation, a
// round thumbnail and an embedded grid. It never gives the grid items and never sets a name,
// a follower count or a picture, so those views show what the nib gave them.
//
// After every layout pass it reloads the header animation afresh (never through the shared
// cache) and plays it from its start, and rounds the thumbnail to half its current height.
// Main queue only.
class ProfileViewController : public ui::ViewController {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* sceneIdentifier = "ProfileViewController";
    static constexpr const char* profileNibName = "ProfileViewController";
    static constexpr const char* headerAnimationName = "2677-ondas";

    // Made with its nib set; the view loads from it on first use.
    static std::shared_ptr<ProfileViewController> make();
    explicit ProfileViewController(Key) {}

    struct Outlets {
        std::weak_ptr<services::AnimationView> animationView;
        std::weak_ptr<ui::ImageView> profileThumbnail;
        std::weak_ptr<ui::Label> profileUsername;
        std::weak_ptr<ui::Label> profileFollowers;
        std::weak_ptr<ui::Button> editProfileBtn;
        std::weak_ptr<PinterestCollectionView> collectionView;
    };
    // Stores the outlets; the nib connects them before viewDidLoad.
    void connect(Outlets outlets);

    [[nodiscard]] std::shared_ptr<services::AnimationView> animationView() const {
        return outlets_.animationView.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::ImageView> profileThumbnail() const {
        return outlets_.profileThumbnail.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Label> profileUsername() const {
        return outlets_.profileUsername.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Label> profileFollowers() const {
        return outlets_.profileFollowers.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Button> editProfileBtn() const {
        return outlets_.editProfileBtn.lock();
    }
    [[nodiscard]] std::shared_ptr<PinterestCollectionView> collectionView() const {
        return outlets_.collectionView.lock();
    }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // Queues the header and thumbnail set-up for a later main-queue turn; the queued work
    // keeps the screen alive until it has run.
    virtual void setupUI();
    // Gives the grid a load-more handler that does nothing and a tap handler that pushes a
    // plain detail screen (without the item) onto the navigation controller, if any.
    virtual void setupCollectionView();

private:
    void applyHeaderAndThumbnail();

    Outlets outlets_;
};

} // namespace varnelo
