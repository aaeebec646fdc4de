#include "Varnelo/detail/GifDetailViewController.h"

#include "Varnelo/detail/EventTitle.h"
#include "Varnelo/detail/GifDetailRules.h"
#include "Varnelo/detail/GifOptionsViewController.h"
#include "Varnelo/service/ItemDimension.h"
#include "Varnelo/store/LocalDataManager.h"
#include "Varnelo/store/LocalGif.h"
#include "Varnelo/ui/ViewHelpers.h"
#include "dispatch/Queue.h"
#include "foundation/Iso8601.h"
#include "graphics/Image.h"
#include "services/AnalyticsClient.h"
#include "ui/Device.h"
#include "ui/FeedbackGenerator.h"
#include "ui/Font.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/StoryboardSegue.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/WeakSelf.h"

#include <cassert>
#include <chrono>
#include <utility>

namespace varnelo {
namespace {

std::string field(const Content& item, std::optional<FixedHeight> Gif::*rendition,
                  std::optional<std::string> FixedHeight::*member, const char* fallback) {
    return renditionField(item, rendition, member).value_or(fallback);
}

// The favourite to store for an item: each property from the rendition that the favourites
// list reads it from.
LocalGif favoriteRecord(const Content& item) {
    LocalGif record;
    record.id = item.id.value_or("");
    record.importDatetime = foundation::formatIso8601(std::chrono::system_clock::now());
    record.url = field(item, &Gif::original, &FixedHeight::url, "");
    record.score = item.score.value_or(0);
    record.rating = item.rating.value_or("");
    record.title = item.title.value_or("");
    record.type = item.type.value_or("gif");
    record.height = field(item, &Gif::fixedHeight, &FixedHeight::height, "0");
    record.collectionHeight = field(item, &Gif::original, &FixedHeight::height, "0");
    record.width = field(item, &Gif::fixedWidth, &FixedHeight::width, "0");
    record.mp4 = field(item, &Gif::original, &FixedHeight::mp4, "0");
    record.mp4Size = field(item, &Gif::original, &FixedHeight::mp4Size, "0");
    record.mp4FixedWidth = field(item, &Gif::fixedHeight, &FixedHeight::mp4, "");
    return record;
}

} // namespace

std::shared_ptr<GifDetailViewController> GifDetailViewController::make() {
    return std::make_shared<GifDetailViewController>(Key{});
}

GifDetailViewController::GifDetailViewController(Key) {
    registerAction(likeAction, [this](const std::shared_ptr<ui::Responder>& sender) {
        likeButtonDidTap(sender);
    });
    registerAction(dismissAction,
                   [this](const std::shared_ptr<ui::Responder>& sender) { dismissDidTap(sender); });
    registerAction(panAction, [this](const std::shared_ptr<ui::Responder>& sender) {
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

// ---- Loading ------------------------------------------------------------------------------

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
    dispatch::Queue::main().async([self = ui::weakSelf(this).lock()] { self->configure(); });
    setFavoriteImage(isFavorite());
}

void GifDetailViewController::configure() {
    assert(dispatch::isMainThread());
    fontsArray_ = ui::Font::familyNames();
    if (auto fonts = collectionView())
        fonts->reloadData();
    if (!gif_)
        return;
    const auto player = playerView();
    if (player)
        player->delegate = ui::weakSelf(this);
    if (auto label = gifTitleLabel())
        label->setText(gif_->title);
    applyPlayerSize();
    if (player)
        player->play(*gif_, [self = ui::weakSelf(this).lock()] { self->playerDidLoad(); });
}

void GifDetailViewController::applyPlayerSize() {
    const auto height = wholeItemDimension(field(*gif_, &Gif::original, &FixedHeight::height, "0"));
    const auto width = wholeItemDimension(field(*gif_, &Gif::original, &FixedHeight::width, "0"));
    const auto player = playerView();
    const double rootWidth = view()->bounds().width();
    const auto playerHeight =
        gifdetail::playerHeight(height, width, player ? player->frame().width() : 0, rootWidth,
                                ui::Device::current().userInterfaceIdiom());
    if (!playerHeight)
        return;
    ui::View::animate(sizeAnimationDuration, 0, {},
                      [self = ui::weakSelf(this).lock(), height = *playerHeight, rootWidth] {
                          if (auto heightConstraint = self->videoPlayerHeigthConstraint())
                              heightConstraint->setConstant(height);
                          if (auto widthConstraint = self->videoPlayerWidthConstraint())
                              widthConstraint->setConstant(rootWidth);
                          self->view()->layoutIfNeeded();
                      });
}

void GifDetailViewController::playerDidLoad() {
    assert(dispatch::isMainThread());
    if (auto bottom = gifLabelBottomConstraint())
        bottom->setConstant(revealedTitleBottom);
    if (auto indicator = loadingIndicator())
        indicator->stopAnimating();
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
        player.bringSubviewToFront(zone);
    }
    if (doubleTap_.expired()) {
        auto doubleTap = ui::TapGestureRecognizer::make(self, doubleTapAction);
        doubleTap->numberOfTapsRequired = 2;
        player.addGestureRecognizer(doubleTap);
        doubleTap_ = doubleTap;
    }
}

void GifDetailViewController::makeOverlay(GifPlayerView& player) {
    if (overlayView_)
        return;
    overlayView_ = ui::View::make(view()->frame());
    overlayView_->setBackgroundColor(graphics::Color::black().withAlphaComponent(overlayAlpha));
    overlayView_->setAlpha(0);
    overlayView_->addGestureRecognizer(ui::TapGestureRecognizer::make(
        std::static_pointer_cast<ui::Responder>(shared_from_this()), overlayTapAction));
    player.addSubview(overlayView_);
}

// ---- Leaving ------------------------------------------------------------------------------

void GifDetailViewController::dismissDidTap(const std::shared_ptr<ui::Responder>&) {
    dismiss(true);
}

void GifDetailViewController::panGestureRecognizerHandler(ui::PanGestureRecognizer& recognizer) {
    if (isMoving_ || isTyping_)
        return;
    const auto root = view();
    const graphics::Point touch = recognizer.location(nullptr);
    const double offset = touch.y - initialTouchPoint_.y;
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::began:
        initialTouchPoint_ = touch;
        dragAccepted_ = true;
        break;
    case ui::GestureRecognizerState::changed:
        if (!dragAccepted_ || offset <= 0)
            break;
        root->setFrame(
            graphics::Rect::make(0, offset, root->frame().width(), root->frame().height()));
        ui::View::animate(dragAnimationDuration, [root] { root->layoutIfNeeded(); });
        break;
    case ui::GestureRecognizerState::ended:
    case ui::GestureRecognizerState::cancelled:
        if (!std::exchange(dragAccepted_, false))
            break;
        if (offset > dismissDragDistance) {
            dismiss(true);
            break;
        }
        ui::View::animate(dragAnimationDuration, [root] {
            root->setFrame(
                graphics::Rect::make(0, 0, root->frame().width(), root->frame().height()));
            root->layoutIfNeeded();
        });
        break;
    default:
        break;
    }
}

void GifDetailViewController::prepare(ui::StoryboardSegue& segue,
                                      const std::shared_ptr<ui::Responder>&) {
    // The sheet is handed the item and the media of the player's current item.
    const std::optional<Content>& gif = gif_;
    const std::weak_ptr<GifPlayerView>& playerView = outlets_.playerView;
    auto options = std::dynamic_pointer_cast<GifOptionsViewController>(segue.destination());
    if (!options)
        return;
    options->gif = gif;
    const auto player = playerView.lock();
    const auto item = player ? player->player()->currentItem() : nullptr;
    options->asset = item ? item->asset() : nullptr;
}

// ---- Favourite ----------------------------------------------------------------------------

bool GifDetailViewController::isFavorite() const {
    const std::string key = gif_ ? gif_->id.value_or("") : "";
    return LocalDataManager::getObject<LocalGif>(key).has_value();
}

void GifDetailViewController::likeButtonDidTap(const std::shared_ptr<ui::Responder>&) {
    toggleFavorite();
}

void GifDetailViewController::doubleTapped() {
    if (isTyping_)
        return;
    likeButtonDidTap(std::static_pointer_cast<ui::Responder>(shared_from_this()));
}

void GifDetailViewController::toggleFavorite() {
    if (!gif_ || !gif_->id)
        return;
    if (auto stored = LocalDataManager::getObject<LocalGif>(*gif_->id)) {
        // A failed delete leaves the favourite stored, and the button says so.
        setFavoriteImage(!LocalDataManager::deleteObjects(std::vector{*stored}));
    } else if (LocalDataManager::save(std::vector{favoriteRecord(*gif_)}, true)) {
        setFavoriteImage(true);
        if (auto button = favoriteButton())
            pulse(*button);
        ui::ImpactFeedbackGenerator::make(ui::ImpactStyle::heavy)->impactOccurred();
    } else {
        setFavoriteImage(false);
    }
    services::AnalyticsClient::shared().logEvent(favoritedEvent, titleParameters(gif_));
    if (favoriteButtonHandler) {
        auto handler = favoriteButtonHandler;
        handler();
    }
}

void GifDetailViewController::setFavoriteImage(bool stored) {
    if (auto button = favoriteButton())
        button->setImage(graphics::Image::named(stored ? "loved" : "love"),
                         ui::ControlState::normal);
}

} // namespace varnelo
