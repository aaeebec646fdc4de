/*
 * Lets the user lay texts over the playing GIF. The add-text button puts a text view on the player
 * with pan, pinch, rotation and tap recognizers. Each recognizer is routed through a registered
 * action back to a member here. A drag moves a text and can delete it in the delete zone; a pinch
 * resizes its font, a rotation turns it, and a tap reopens editing. isTyping_ and isMoving_ are
 * the shared state, and each change goes through fade, which animates the overlay and font picker
 * to match. Editing saves a text's font when it begins and restores it when it ends.
 */
#include "Varnelo/detail/GifDetailRules.h"
#include "Varnelo/detail/GifDetailViewController.h"
#include "ui/FeedbackGenerator.h"
#include "ui/Font.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/PinchGestureRecognizer.h"
#include "ui/RotationGestureRecognizer.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/WeakSelf.h"

#include <cmath>
#include <limits>

namespace varnelo {
namespace {

// Used as a size limit in sizeThatFits, so the height is never capped.
constexpr double unlimited = std::numeric_limits<double>::max();

// Turns a named action into a call on a member that takes the concrete recognizer type; a sender
// of any other type is ignored.
template <class Recognizer>
void registerRecognizerAction(GifDetailViewController& screen, const char* action,
                              void (GifDetailViewController::*handler)(Recognizer&)) {
    // The screen owns its actions, so it outlives every call.
    screen.registerAction(action, [&screen, handler](const std::shared_ptr<ui::Responder>& sender) {
        if (auto recognizer = std::dynamic_pointer_cast<Recognizer>(sender))
            (screen.*handler)(*recognizer);
    });
}

// Only ended and cancelled count as over; other states keep a gesture going.
bool isOver(ui::GestureRecognizerState state) {
    return state == ui::GestureRecognizerState::ended ||
           state == ui::GestureRecognizerState::cancelled;
}

void bringToFront(const std::shared_ptr<ui::View>& view) {
    if (auto parent = view->superview())
        parent->bringSubviewToFront(view);
}

// Scales on top of the current transform, so rotation and earlier scale are kept, and puts the
// centre at the given point. A scale by deleteZoneScale followed by one by its inverse returns to
// the original size.
void scaleAround(ui::View& text, double factor, graphics::Point center) {
    ui::View::animate(GifDetailViewController::textMoveDuration, [&] {
        text.setTransform(text.transform().scaledBy(factor, factor));
        text.setCenter(center);
    });
}

std::shared_ptr<ui::TextView> makeText(const GifPlayerView& player, graphics::Color color) {
    const double width = ui::Screen::main().bounds().width();
    // The player's centre in its superview, as the text's top in the player.
    auto text = ui::TextView::make(
        graphics::Rect::make(0, player.center().y, width, GifDetailViewController::newTextHeight));
    text->textAlignment = ui::TextAlignment::center;
    // Font::named may find no Arial, and the text then has no font.
    text->setFont(ui::Font::named("Arial", GifDetailViewController::newTextSize));
    text->textColor = color;
    text->autocorrectionType = ui::TextAutocorrectionType::no;
    text->setScrollEnabled(false);
    const auto& layer = text->layer();
    layer->setShadowColor(graphics::Color::black());
    layer->setShadowOffset({1, 0});
    layer->setShadowOpacity(0.2);
    layer->setShadowRadius(1);
    // The clear background leaves only the shadowed glyphs over the video.
    layer->setBackgroundColor(graphics::Color::clear());
    return text;
}

} // namespace

// Called from the constructor, so every action exists before any recognizer fires.
void GifDetailViewController::registerTextOverlayActions() {
    // The add-text sender is a button, not a recognizer, so it gets a plain action.
    registerAction(addTextAction, [this](const std::shared_ptr<ui::Responder>& sender) {
        addTextButtonDidTap(sender);
    });
    registerRecognizerAction(*this, textPanAction, &GifDetailViewController::panGesture);
    registerRecognizerAction(*this, textPinchAction, &GifDetailViewController::pinchGesture);
    registerRecognizerAction(*this, textRotationAction, &GifDetailViewController::rotationGesture);
    registerRecognizerAction(*this, textTapAction, &GifDetailViewController::tapGesture);
    registerRecognizerAction(*this, overlayTapAction, &GifDetailViewController::tapGestureOverlay);
}

std::shared_ptr<ui::ImageView> GifDetailViewController::deleteView() const {
    return outlets_.deleteView.lock();
}

// ---- Adding -------------------------------------------------------------------------------

void GifDetailViewController::addTextButtonDidTap(const std::shared_ptr<ui::Responder>&) {
    const auto player = playerView();
    if (!player)
        return;
    // Before playback there is no overlay yet, and without one typing could never be left.
    makeOverlay(*player);
    // Before the reveal the player is transparent, and touches pass through a transparent
    // view: the text would not show, and the overlay could not take the tap that ends typing.
    if (player->alpha() < 1)
        player->setAlpha(1);
    // Typing is set before the text takes focus, so the overlay and picker start fading in at
    // once.
    isTyping_ = true;
    fade(&GifDetailViewController::typingChanged);

    auto text = makeText(*player, textColor_);
    // The locked pointer is the shared owner that the delegate and recognizer targets need.
    const auto self = ui::weakSelf(this).lock();
    text->delegate = std::static_pointer_cast<ui::TextViewDelegate>(self);
    player->addSubview(text);
    const auto target = std::static_pointer_cast<ui::Responder>(self);
    auto pan = ui::PanGestureRecognizer::make(target, textPanAction);
    // A pan needs exactly one finger, which leaves two-finger touches to the pinch and rotation.
    pan->minimumNumberOfTouches = 1;
    pan->maximumNumberOfTouches = 1;
    pan->delegate = self;
    text->addGestureRecognizer(pan);
    auto pinch = ui::PinchGestureRecognizer::make(target, textPinchAction);
    pinch->delegate = self;
    text->addGestureRecognizer(pinch);
    auto rotation = ui::RotationGestureRecognizer::make(target, textRotationAction);
    rotation->delegate = self;
    text->addGestureRecognizer(rotation);
    text->addGestureRecognizer(ui::TapGestureRecognizer::make(target, textTapAction));
    // Focus starts editing at once; the text is empty, so textViewDidBeginEditing moves it to its
    // typing spot.
    text->becomeFirstResponder();
}

// ---- Moving -------------------------------------------------------------------------------

void GifDetailViewController::panGesture(ui::PanGestureRecognizer& recognizer) {
    const auto text = recognizer.view();
    const auto player = playerView();
    if (!text || !player)
        return;
    const auto zone = deleteView();
    // The zone shows for the whole drag, and endDrag hides it again.
    if (zone)
        zone->setHidden(false);
    bringToFront(text);
    const graphics::Point finger = recognizer.location(player.get());
    const graphics::Point moved = recognizer.translation(player.get());
    text->setCenter({text->center().x + moved.x, text->center().y + moved.y});
    // Zeroing the translation makes each event's translation the move since the last event. For
    // example, a finger that moves 10 then 5 points moves the text 10 then 5, not 10 then 15.
    recognizer.setTranslation({0, 0}, player.get());
    // A crossing needs a previous point, so the first event of a drag only records one.
    if (zone && lastPanPoint_)
        followDeleteZone(text, finger, *zone);
    lastPanPoint_ = finger;
    const auto state = recognizer.state();
    if (isOver(state))
        endDrag(text, finger, state == ui::GestureRecognizerState::ended);
    // Moving stays true for every event until the drag is over.
    isMoving_ = !isOver(state);
    fade(&GifDetailViewController::movingChanged);
}

void GifDetailViewController::followDeleteZone(const std::shared_ptr<ui::View>& text,
                                               graphics::Point finger, const ui::View& zone) {
    // The zone is a subview of the player, so its frame and the finger are both in the player's
    // coordinates.
    switch (gifdetail::deleteZoneCrossing(zone.frame(), *lastPanPoint_, finger)) {
    case gifdetail::DeleteZoneCrossing::entered:
        ui::ImpactFeedbackGenerator::make(ui::ImpactStyle::heavy)->impactOccurred();
        // The shrunk text is remembered, so leaving or ending undoes only that text's shrink.
        shrunkText_ = text;
        // Scaling around the finger keeps the shrunk text under it.
        scaleAround(*text, deleteZoneScale, finger);
        break;
    case gifdetail::DeleteZoneCrossing::left:
        // A drag that began inside the zone never shrank the text, so it must not grow it.
        if (shrunkText_.lock() != text)
            break;
        shrunkText_.reset();
        scaleAround(*text, 1 / deleteZoneScale, finger);
        break;
    case gifdetail::DeleteZoneCrossing::none:
        break;
    }
}

void GifDetailViewController::endDrag(const std::shared_ptr<ui::View>& text, graphics::Point finger,
                                      bool deletes) {
    // Clearing the last point makes the next drag start without a crossing.
    lastPanPoint_.reset();
    const auto zone = deleteView();
    if (zone)
        zone->setHidden(true);
    // Whether this text was shrunk must be read before the reference is cleared.
    const bool shrunk = shrunkText_.lock() == text;
    shrunkText_.reset();
    if (deletes && zone && zone->frame().contains(finger)) {
        text->removeFromSuperview();
        ui::NotificationFeedbackGenerator::make()->notificationOccurred(
            ui::NotificationFeedbackType::success);
        return;
    }
    // A cancelled drag keeps the text, at the size it had before it reached the zone.
    if (shrunk)
        scaleAround(*text, 1 / deleteZoneScale, text->center());
    const auto player = playerView();
    // A text whose centre lies outside the video layer's bounds goes back to the video's centre.
    if (!player || player->avLayer()->bounds().contains(text->center()))
        return;
    ui::View::animate(textMoveDuration, [&] { centerInVideo(*text); });
}

void GifDetailViewController::pinchGesture(ui::PinchGestureRecognizer& recognizer) {
    const auto text = std::dynamic_pointer_cast<ui::TextView>(recognizer.view());
    if (!text)
        return;
    // A text without a font is sized from the system font at defaultTextSize.
    const ui::Font font = text->font().value_or(ui::Font::systemFont(defaultTextSize));
    // For example, 20 pt pinched by 1.5 becomes 30 pt; 70 pt by 1.5 would be 105, which is not
    // below 90, so the size stays; 10 pt by 0.5 becomes 8, not 5.
    if (const auto size = gifdetail::pinchedTextSize(font.pointSize(), recognizer.scale()))
        text->setFont(font.withSize(*size));
    const auto bounds = text->bounds();
    const double fittingWidth = ui::Screen::main().bounds().width();
    // The text is resized to its intrinsic width and to the height its text needs at the screen's
    // width.
    text->setBounds(graphics::Rect::make(bounds.minX(), bounds.minY(),
                                         text->intrinsicContentSize().width,
                                         text->sizeThatFits({fittingWidth, unlimited}).height));
    // Resetting the scale to 1 makes each event's scale relative to the size the last event set.
    recognizer.setScale(1);
    isMoving_ = !isOver(recognizer.state());
    fade(&GifDetailViewController::movingChanged);
}

void GifDetailViewController::rotationGesture(ui::RotationGestureRecognizer& recognizer) {
    const auto text = recognizer.view();
    if (!text)
        return;
    // Moving is set on every event, including the last one, which then clears it. An ending
    // therefore fades twice.
    isMoving_ = true;
    fade(&GifDetailViewController::movingChanged);
    text->setTransform(text->transform().rotatedBy(recognizer.rotation()));
    // Resetting the rotation to 0 makes each event add only the turn since the last event.
    recognizer.setRotation(0);
    if (!isOver(recognizer.state()))
        return;
    isMoving_ = false;
    fade(&GifDetailViewController::movingChanged);
}

void GifDetailViewController::centerInVideo(ui::View& view) {
    if (auto player = playerView())
        view.setCenter(player->avLayer()->frame().center());
}

// ---- Editing ------------------------------------------------------------------------------

void GifDetailViewController::tapGesture(ui::TapGestureRecognizer& recognizer) {
    // While typing or moving, a tap neither bumps a text nor moves focus.
    if (isTyping_ || isMoving_)
        return;
    const auto text = std::dynamic_pointer_cast<ui::TextView>(recognizer.view());
    if (!text)
        return;
    bringToFront(text);
    ui::ImpactFeedbackGenerator::make(ui::ImpactStyle::heavy)->impactOccurred();
    // The bump returns to this exact transform, so rotation and scale survive it.
    const graphics::AffineTransform before = text->transform();
    ui::View::animate(
        bumpDuration, [&] { text->setTransform(before.scaledBy(bumpScale, bumpScale)); },
        [weak = std::weak_ptr(text), before](bool) {
            if (auto bumped = weak.lock())
                ui::View::animate(bumpDuration, [&] { bumped->setTransform(before); });
        });
    text->becomeFirstResponder();
}

void GifDetailViewController::tapGestureOverlay(ui::TapGestureRecognizer&) {
    // Typing ends on any overlay tap, even with no active text.
    isTyping_ = false;
    if (const auto active = activeTextView_)
        active->resignFirstResponder();
    fade(&GifDetailViewController::typingChanged);
}

void GifDetailViewController::textViewDidBeginEditing(ui::TextView& textView) {
    isTyping_ = true;
    fade(&GifDetailViewController::typingChanged);
    // An empty text, whether new or cleared, is moved to a fixed spot; its transform and centre
    // from before the move are saved first.
    const bool empty = textView.text().empty();
    if (empty) {
        lastTextViewTransform_ = textView.transform();
        lastTextViewTransCenter_ = textView.center();
    }
    // A text without a font is drawn in the default one, which it gets back.
    lastTextViewFont_ = textView.font().value_or(ui::Font::systemFont(defaultTextSize));
    // shared_from_this needs the text to be owned by a shared_ptr, as texts made by makeText are.
    activeTextView_ = std::static_pointer_cast<ui::TextView>(textView.shared_from_this());
    bringToFront(activeTextView_);
    if (!empty)
        return;
    const auto screen = ui::Screen::main().bounds();
    ui::View::animate(textMoveDuration, [&] {
        textView.setTransform(graphics::AffineTransform::identity());
        // The spot is the screen's horizontal middle, a fifth of the way down.
        textView.setCenter({screen.width() * 0.5, screen.height() / 5});
    });
}

void GifDetailViewController::textViewDidChange(ui::TextView& textView) {
    const auto& transform = textView.transform();
    // A rotated text keeps its frame while the user types.
    if (std::atan2(transform.b, transform.a) != 0)
        return;
    const auto frame = textView.frame();
    // The height is what the text needs at its current width.
    const double height = textView.sizeThatFits({frame.width(), unlimited}).height;
    textView.setFrame(graphics::Rect::make(frame.minX(), frame.minY(), frame.width(), height));
}

void GifDetailViewController::textViewDidEndEditing(ui::TextView& textView) {
    // Nothing is done unless the transform, centre and font saved by textViewDidBeginEditing are
    // all present. The first two are saved there only for an empty text.
    if (!lastTextViewTransform_ || !lastTextViewTransCenter_ || !lastTextViewFont_)
        return;
    const auto player = playerView();
    const double videoHeight = player ? player->avLayer()->frame().height() : 0;
    // For example, with a 300-high video, a frame ending at 330 exceeds 325 and is recentred,
    // while one starting at -20 stays.
    if (gifdetail::sticksOutOfVideo(textView.frame(), videoHeight))
        ui::View::animate(textMoveDuration, [&] { centerInVideo(textView); });
    // Without an active text, picks in the font picker no longer change any text.
    activeTextView_.reset();
    // A family or size chosen during this editing lasts only as long as it.
    textView.setFont(lastTextViewFont_);
}

// ---- Overlay and picker -------------------------------------------------------------------

void GifDetailViewController::typingChanged() {
    if (overlayView_)
        overlayView_->setAlpha(isTyping_ || isMoving_ ? 1 : 0);
    if (auto picker = collectionView())
        picker->setAlpha(isTyping_ ? 1 : 0);
}

void GifDetailViewController::movingChanged() {
    // While typing the overlay stays touchable: a tap on it is the only way out of typing.
    if (overlayView_)
        overlayView_->setAlpha(isTyping_ || isMoving_ ? 1 : 0);
    // Moving a text ends the active text's editing by taking its focus.
    if (!isMoving_)
        return;
    if (const auto active = activeTextView_)
        active->resignFirstResponder();
}

void GifDetailViewController::fade(void (GifDetailViewController::*change)()) {
    // The change runs inside an animation, so its alpha changes fade over editorFadeDuration.
    ui::View::animate(editorFadeDuration, [this, change] { (this->*change)(); });
}

} // namespace varnelo
