/*
 * Sets up the profile screen once its nib-built view is connected. On load it wires the grid's
 * handlers. After every layout pass it queues a main-queue turn that restarts the header animation
 * and rounds the thumbnail. The outlets are weak, so each step locks them and skips any view that
 * is gone.
 */
#include "Varnelo/browse/ProfileViewController.h"

#include "Varnelo/browse/PinterestCollectionView.h"
#include "Varnelo/detail/GifDetailViewController.h"
#include "dispatch/Queue.h"
#include "services/AnimationView.h"
#include "services/VectorAnimation.h"
#include "ui/NavigationController.h"
#include "ui/WeakSelf.h"

#include <utility>

namespace varnelo {

std::shared_ptr<ProfileViewController> ProfileViewController::make() {
    auto screen = std::make_shared<ProfileViewController>(Key{});
    screen->setNibName(profileNibName);
    return screen;
}

void ProfileViewController::connect(Outlets outlets) {
    outlets_ = std::move(outlets);
}

void ProfileViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    restorationIdentifier = sceneIdentifier;
    setupCollectionView();
}

void ProfileViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    setupUI();
}

void ProfileViewController::setupCollectionView() {
    const auto grid = collectionView();
    if (!grid)
        return;
    // The grid gets no further pages; its load-more request is swallowed here.
    grid->loadMoreDataHandler = [] {};
    grid->didTapItemHandler = [weak = ui::weakSelf(this)](const Content&) {
        const auto self = weak.lock();
        if (!self)
            return;
        // The item is not passed on: the screen opens as a plain one, without an item.
        auto detail = GifDetailViewController::make();
        if (auto navigation = self->navigationController())
            navigation->push(detail, true);
    };
}

void ProfileViewController::setupUI() {
    // Capturing a strong pointer keeps the screen alive until the queued set-up runs, even if it
    // is dismissed in the meantime.
    dispatch::Queue::main().async([self = std::static_pointer_cast<ProfileViewController>(
                                       shared_from_this())] { self->applyHeaderAndThumbnail(); });
}

void ProfileViewController::applyHeaderAndThumbnail() {
    if (auto header = animationView()) {
        header->loopMode = services::LoopMode::loop;
        // A fresh parse each time, so the header starts again from its first frame.
        header->setAnimation(services::VectorAnimation::named(headerAnimationName, nullptr));
        header->play();
    }
    if (auto thumbnail = profileThumbnail()) {
        // Half the height as radius: an 80 by 80 thumbnail gets radius 40 and shows as a circle,
        // while a frame wider than it is tall shows rounded ends instead.
        thumbnail->layer()->setCornerRadius(thumbnail->frame().height() / 2);
        thumbnail->layer()->setMasksToBounds(true);
    }
}

} // namespace varnelo
