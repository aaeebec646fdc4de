/*
 * Stores and removes the shown item as a favourite in LocalDataManager, keyed by its id. A
 * like-button tap, or a double tap on the player when not typing, calls toggleFavorite. That
 * method deletes a stored record or saves a new one built by favoriteRecord. It then sets the
 * button image to match the store's state, logs the favourite event and calls
 * favoriteButtonHandler. isFavorite reads the same store so the button can show the right image on
 * load.
 */
#include "Varnelo/detail/EventTitle.h"
#include "Varnelo/detail/GifDetailViewController.h"
#include "Varnelo/store/LocalDataManager.h"
#include "Varnelo/store/LocalGif.h"
#include "Varnelo/ui/ViewHelpers.h"
#include "foundation/Iso8601.h"
#include "graphics/Image.h"
#include "services/AnalyticsClient.h"
#include "ui/FeedbackGenerator.h"

#include <chrono>
#include <vector>

namespace varnelo {
namespace {

// Reads one text field of one rendition of the item, or the fallback when the rendition or the
// field is absent.
std::string field(const Content& item, std::optional<FixedHeight> Gif::*rendition,
                  std::optional<std::string> FixedHeight::*member, const char* fallback) {
    return renditionField(item, rendition, member).value_or(fallback);
}

// The favourite to store for an item: each property from the rendition that the favourites
// list reads it from.
LocalGif favoriteRecord(const Content& item) {
    LocalGif record;
    record.id = item.id.value_or("");
    // The record is stamped with the moment it is saved, formatted as ISO 8601.
    record.importDatetime = foundation::formatIso8601(std::chrono::system_clock::now());
    record.url = field(item, &Gif::original, &FixedHeight::url, "");
    record.score = item.score.value_or(0);
    record.rating = item.rating.value_or("");
    record.title = item.title.value_or("");
    record.type = item.type.value_or("gif");
    // The height comes from the fixed-height rendition, while collectionHeight comes from the
    // original.
    record.height = field(item, &Gif::fixedHeight, &FixedHeight::height, "0");
    record.collectionHeight = field(item, &Gif::original, &FixedHeight::height, "0");
    record.width = field(item, &Gif::fixedWidth, &FixedHeight::width, "0");
    record.mp4 = field(item, &Gif::original, &FixedHeight::mp4, "0");
    record.mp4Size = field(item, &Gif::original, &FixedHeight::mp4Size, "0");
    record.mp4FixedWidth = field(item, &Gif::fixedHeight, &FixedHeight::mp4, "");
    return record;
}

} // namespace

std::shared_ptr<ui::Button> GifDetailViewController::favoriteButton() const {
    return outlets_.favoriteButton.lock();
}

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
    // The sender is unused, so the controller passes itself.
    likeButtonDidTap(std::static_pointer_cast<ui::Responder>(shared_from_this()));
}

void GifDetailViewController::toggleFavorite() {
    // An item without an id is never stored or removed, and no event is logged for it.
    if (!gif_ || !gif_->id)
        return;
    if (auto stored = LocalDataManager::getObject<LocalGif>(*gif_->id)) {
        // A failed delete leaves the favourite stored, and the button says so.
        setFavoriteImage(!LocalDataManager::deleteObjects(std::vector{*stored}));
    } else if (LocalDataManager::save(std::vector{favoriteRecord(*gif_)}, true)) {
        // Only a successful save gets the filled image, the button pulse and the heavy haptic.
        setFavoriteImage(true);
        if (auto button = favoriteButton())
            pulse(*button);
        ui::ImpactFeedbackGenerator::make(ui::ImpactStyle::heavy)->impactOccurred();
    } else {
        // A failed save leaves nothing stored, so the button shows the empty image.
        setFavoriteImage(false);
    }
    // The event is logged on every toggle of an item with an id, whether the record was added,
    // removed or the store call failed.
    services::AnalyticsClient::shared().logEvent(favoritedEvent, titleParameters(gif_));
    if (favoriteButtonHandler) {
        // Calling a copy keeps the function alive even if the handler resets favoriteButtonHandler
        // while it runs.
        auto handler = favoriteButtonHandler;
        handler();
    }
}

void GifDetailViewController::setFavoriteImage(bool stored) {
    // The button outlet is weak; when it is gone, the call does nothing.
    if (auto button = favoriteButton())
        button->setImage(graphics::Image::named(stored ? "loved" : "love"),
                         ui::ControlState::normal);
}

} // namespace varnelo
