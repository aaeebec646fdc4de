/*
 * Builds the GIF detail screen and runs its load. The constructor registers every action; connect
 * and setGif hand over the outlets and item on the main thread. viewDidLoad hides the player and
 * delete zone, then configure, on a later main-queue turn, loads font names, sizes the player from
 * the original rendition and starts playback. When the player has loaded, the title and player
 * fade in; when it starts playing, the overlay and one double-tap recognizer are added. Outlets
 * are held weakly and read through accessors that lock them.
 */
#include "Varnelo/detail/GifDetailViewController.h"

#include "Varnelo/detail/EventTitle.h"
#include "Varnelo/detail/GifDetailRules.h"
#include "Varnelo/detail/GifOptionsViewController.h"
#include "Varnelo/service/ItemDimension.h"
#include "dispatch/Queue.h"
#include "services/AnalyticsClient.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/StoryboardSegue.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/WeakSelf.h"

#include <cassert>
#include <utility>

namespace varnelo {
namespace {

// The original rendition's height or width as a whole number; an absent text reads as "0".
std::optional<double> originalDimension(const Content& item,
                                        std::optional<std::string> FixedHeight::*member) {
    return wholeItemDimension(renditionField(item, &Gif::original, member).value_or("0"));
}

} // namespace

// ---- Making and hand-over -----------------------------------------------------------------

std::shared_ptr<GifDetailViewController> GifDetailViewController::make() {
    // make gives a shared_ptr owner, which shared_from_this and weakSelf in the later methods
    // need.
    return std::make_shared<GifDetailViewController>(Key{});
}

// The actions capture this, and the controller owns them, so they never outlive it.
GifDetailViewController::GifDetailViewController(Key) {
    registerAction(likeAction, [this](const std::shared_ptr<ui::Responder>& sender) {
        likeButtonDidTap(sender);
    });
    registerAction(dismissAction,
                   [this](const std::shared_ptr<ui::Responder>& sender) { dismissDidTap(sender); });
    registerAction(panAction, [this](const std::shared_ptr<ui::Responder>& sender) {
        // Senders that are not pan recognizers are ignored.
        if (auto pan = std::dynamic_pointer_cast<ui::PanGestureRecognizer>(sender))
            panGestureRecognizerHandler(*pan);
    });
    registerAction(doubleTapAction,
                   [this](const std::shared_ptr<ui::Responder>&) { doubleTapped(); });
    registerTextOverlayActions();
}

void GifDetailViewController::connect(Outlets outlets) {
    assert(dispatch::isMainThread());
    outlets_ = std::move(outlets);
}

void GifDetailViewController::setGif(std::optional<Content> gif) {
    assert(dispatch::isMainThread());
    gif_ = std::move(gif);
}

// ---- Loading, reveal and playback ---------------------------------------------------------

std::shared_ptr<ui::ActivityIndicatorView> GifDetailViewController::loadingIndicator() const {
    return outlets_.loadingIndicator.lock();
}

std::shared_ptr<GifPlayerView> GifDetailViewController::playerView() const {
    return outlets_.playerView.lock();
}

std::shared_ptr<ui::LayoutConstraint> GifDetailViewController::videoPlayerHeigthConstraint() const {
    return outlets_.videoPlayerHeigthConstraint.lock();
}

std::shared_ptr<ui::LayoutConstraint> GifDetailViewController::videoPlayerWidthConstraint() const {
    return outlets_.videoPlayerWidthConstraint.lock();
}

std::shared_ptr<ui::Label> GifDetailViewController::gifTitleLabel() const {
    return outlets_.gifTitleLabel.lock();
}

std::shared_ptr<ui::LayoutConstraint> GifDetailViewController::gifLabelBottomConstraint() const {
    return outlets_.gifLabelBottomConstraint.lock();
}

void GifDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupUI();
    services::AnalyticsClient::shared().logEvent(openedEvent, titleParameters(gif_));
}

void GifDetailViewController::setupUI() {
    if (auto player = playerView())
        player->setAlpha(0);
    if (auto zone = deleteView())
        zone->setHidden(true);
    // The work runs on a later main-queue turn, and the locked pointer keeps the controller alive
    // until configure runs.
    dispatch::Queue::main().async([self = ui::weakSelf(this).lock()] { self->configure(); });
    // The button image shows at once whether the item is already stored.
    setFavoriteImage(isFavorite());
}

void GifDetailViewController::configure() {
    assert(dispatch::isMainThread());
    // Font names are read here, and the picker is reloaded to show them.
    fontsArray_ = ui::Font::familyNames();
    if (auto fonts = collectionView())
        fonts->reloadData();
    // Without an item there is no sizing and no playback.
    if (!gif_)
        return;
    const auto player = playerView();
    if (player)
        player->setDelegate(ui::weakSelf(this));
    if (auto label = gifTitleLabel())
        label->setText(gif_->title);
    // The player is sized before playback starts.
    applyPlayerSize();
    if (player)
        player->play(*gif_, [self = ui::weakSelf(this).lock()] { self->playerDidLoad(); });
}

void GifDetailViewController::applyPlayerSize() {
    const auto height = originalDimension(*gif_, &FixedHeight::height);
    const auto width = originalDimension(*gif_, &FixedHeight::width);
    const auto player = playerView();
    const double rootWidth = view()->bounds().width();
    // For example, an original 200 high and 480 wide on a phone with a 375-wide view has base 200,
    // and 375 is not below 200, so the height is 200 × 1.1 = 220. An item 500 high and 400 wide in
    // a 375-wide player has base 375, so the height is 412.5. On a pad the factor is 1.4.
    const auto playerHeight =
        gifdetail::playerHeight(height, width, player ? player->frame().width() : 0, rootWidth,
                                ui::Device::current().userInterfaceIdiom());
    // With no height, the constraints keep their laid-out values.
    if (!playerHeight)
        return;
    ui::View::animate(sizeAnimationDuration, 0, {},
                      [self = ui::weakSelf(this).lock(), height = *playerHeight, rootWidth] {
                          if (auto heightConstraint = self->videoPlayerHeigthConstraint())
                              heightConstraint->setConstant(height);
                          if (auto widthConstraint = self->videoPlayerWidthConstraint())
                              widthConstraint->setConstant(rootWidth);
                          // Laying out inside the animation makes the constraint changes animate.
                          self->view()->layoutIfNeeded();
                      });
}

void GifDetailViewController::playerDidLoad() {
    assert(dispatch::isMainThread());
    // The title's bottom is set before the animations, and the player animation's layout applies
    // it.
    if (auto bottom = gifLabelBottomConstraint())
        bottom->setConstant(revealedTitleBottom);
    if (auto indicator = loadingIndicator())
        indicator->stopAnimating();
    // Both reveals hold the controller weakly, so a dismissed screen is not kept alive for them.
    ui::View::animate(titleRevealDuration, titleRevealDelay, {}, [weak = ui::weakSelf(this)] {
        if (auto self = weak.lock())
            if (auto label = self->gifTitleLabel())
                label->setAlpha(1);
    });
    ui::View::animate(playerRevealDuration, playerRevealDelay, {}, [weak = ui::weakSelf(this)] {
        auto self = weak.lock();
        if (!self)
            return;
        self->view()->layoutIfNeeded();
        if (auto player = self->playerView())
            player->setAlpha(1);
    });
}

void GifDetailViewController::playerViewDidStartPlaying(GifPlayerView& player) {
    assert(dispatch::isMainThread());
    const auto self = std::static_pointer_cast<ui::Responder>(shared_from_this());
    // A second start (the player loaded again), or a text added before, keeps the overlay; a
    // second start keeps the double tap it has.
    makeOverlay(player);
    if (auto zone = deleteView()) {
        zone->setHidden(true);
        // The zone is brought above the overlay just added, so it shows during a drag.
        player.bringSubviewToFront(zone);
    }
    // doubleTap_ is weak, so a recognizer is added only when none is alive.
    if (doubleTap_.expired()) {
        auto doubleTap = ui::TapGestureRecognizer::make(self, doubleTapAction);
        doubleTap->numberOfTapsRequired = 2;
        player.addGestureRecognizer(doubleTap);
        doubleTap_ = doubleTap;
    }
}

void GifDetailViewController::makeOverlay(GifPlayerView& player) {
    // There is at most one overlay per controller.
    if (overlayView_)
        return;
    // The overlay takes the root view's frame and is added to the player.
    overlayView_ = ui::View::make(view()->frame());
    overlayView_->setBackgroundColor(graphics::Color::black().withAlphaComponent(overlayAlpha));
    // The overlay starts invisible; typingChanged and movingChanged show it.
    overlayView_->setAlpha(0);
    // A tap on the overlay is routed to tapGestureOverlay, which ends typing.
    overlayView_->addGestureRecognizer(ui::TapGestureRecognizer::make(
        std::static_pointer_cast<ui::Responder>(shared_from_this()), overlayTapAction));
    player.addSubview(overlayView_);
}

// ---- Options sheet ------------------------------------------------------------------------

void GifDetailViewController::prepare(ui::StoryboardSegue& segue,
                                      const std::shared_ptr<ui::Responder>&) {
    // The sheet is handed the item and the media of the player's current item.
    auto options = std::dynamic_pointer_cast<GifOptionsViewController>(segue.destination());
    // Destinations other than the options sheet get nothing.
    if (!options)
        return;
    options->setGif(gif_);
    const auto player = playerView();
    // Without a player or a current item, the sheet gets a null asset.
    const auto item = player ? player->player()->currentItem() : nullptr;
    options->setAsset(item ? item->asset() : nullptr);
}

} // namespace varnelo
