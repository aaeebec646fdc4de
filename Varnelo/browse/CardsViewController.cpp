/*
 * Drives the card screen. On load it sets the scale animation and pinned headers, then, on a later
 * main-queue turn, asks the service for one search page; handleGifs stores it and reloads the
 * cards. Both sections read the same page by item index, so section 0 and section 1 show the same
 * first four items. Configuring, displaying and scrolling cards each call into the card view's
 * animation, and willDisplayCell also rounds and clips each card.
 */
#include "Varnelo/browse/CardsViewController.h"

#include "Varnelo/browse/GifCardsCollectionReusableView.h"
#include "Varnelo/browse/GifsCollectionViewCell.h"
#include "Varnelo/service/ApiEndPoint.h"
#include "Varnelo/service/GifManager.h"
#include "dispatch/Queue.h"
#include "foundation/Console.h"
#include "foundation/TitleCase.h"
#include "ui/FlowLayout.h"
#include "ui/LayoutAttributes.h"
#include "ui/WeakSelf.h"

#include <cassert>

namespace varnelo {

const std::vector<std::string>& cardSectionTitles() {
    static const std::vector<std::string> titles{"Trending", "Recommended"};
    return titles;
}

// Only members can name Key, so make is the way to build the screen, always owned by a shared_ptr
// as shared_from_this in viewDidLoad needs.
std::shared_ptr<CardsViewController> CardsViewController::make() {
    return std::make_shared<CardsViewController>(Key{});
}

void CardsViewController::connect(Outlets outlets) {
    outlets_ = std::move(outlets);
}

void CardsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupCardAnimation();
    if (const auto cards = gifsCollectionView())
        if (const auto layout = cards->flowLayout())
            layout->sectionHeadersPinToVisibleBounds = true;
    // The strong capture keeps the screen alive until the request is sent; the request itself then
    // holds only a weak pointer.
    dispatch::Queue::main().async([self = std::static_pointer_cast<CardsViewController>(
                                       shared_from_this())] { self->loadGifs(); });
}

void CardsViewController::setupCardAnimation() {
    if (const auto cards = gifsCollectionView()) {
        cards->animationSettings.effect = services::CardAnimationEffect::scale;
        cards->animationSettings.minimumScale = cardMinimumScale;
        cards->animationSettings.falloff = services::CardAnimationFalloff::linear;
    }
}

void CardsViewController::loadGifs() {
    // Offset 0: the card screen only ever asks for the first page.
    GifManager::shared().fetch(query, ApiEndPoint::search, 0,
                               [weak = ui::weakSelf(this)](std::optional<GifContent> page,
                                                           std::optional<foundation::Error> error) {
                                   handleGifs(weak, page, error);
                               });
}

void CardsViewController::handleGifs(const std::weak_ptr<CardsViewController>& screen,
                                     const std::optional<GifContent>& page,
                                     const std::optional<foundation::Error>& error) {
    assert(dispatch::isMainThread());
    // A gone screen, a missing page or any error skips storing; an error is then printed, and a
    // missing page with no error does nothing.
    if (auto self = screen.lock(); self && page && !error) {
        self->gifs_ = page;
        // The reload runs on a later main-queue turn, and the captured pointer keeps the screen
        // alive until then.
        dispatch::Queue::main().async([self] {
            if (const auto cards = self->gifsCollectionView())
                cards->reloadData();
        });
    } else if (error) {
        foundation::print(error->description);
    }
}

int CardsViewController::numberOfSections(ui::CollectionView&) {
    return static_cast<int>(cardSectionTitles().size());
}

int CardsViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    // Four whatever the page holds; rows the page lacks get a null item from itemAt and stay
    // empty.
    return cardsPerSection;
}

const Content* CardsViewController::itemAt(int row) const {
    // Example: a page of three items serves rows 0 to 2, and row 3 returns null.
    if (!gifs_ || !gifs_->data || row < 0 || static_cast<size_t>(row) >= gifs_->data->size())
        return nullptr;
    return &(*gifs_->data)[static_cast<size_t>(row)];
}

std::shared_ptr<ui::CollectionViewCell>
CardsViewController::cellForItemAt(ui::CollectionView& view, const ui::IndexPath& indexPath) {
    auto cell = view.dequeueReusableCell(cellIdentifier, indexPath);
    const auto card = std::dynamic_pointer_cast<GifsCollectionViewCell>(cell);
    // Both sections show the same first items, whatever the section.
    if (const Content* item = itemAt(indexPath.item); card && item) {
        if (const auto player = card->playerLayer()) {
            player->play(*item);
            player->setAspect(media::VideoGravity::resizeAspect);
        }
        // The name gets an @ prefix only when present and non-empty; otherwise the label is left
        // untouched.
        if (const auto name = card->username(); name && item->username && !item->username->empty())
            name->setText("@" + *item->username);
        card->setSectionIndex(indexPath);
        if (const auto title = card->gifTitle())
            title->setText(foundation::titleCased(item->title.value_or("")));
    }
    // Every dequeued cell is animated, including those left without an item.
    if (auto* cards = dynamic_cast<services::CardAnimationCollectionView*>(&view))
        cards->animateCell(*cell);
    return cell;
}

std::shared_ptr<ui::CollectionReusableView>
CardsViewController::viewForSupplementaryElementOfKind(ui::CollectionView& view, const std::string&,
                                                       const ui::IndexPath& indexPath) {
    auto header = view.dequeueReusableSupplementaryView(ui::elementKindSectionHeader,
                                                        headerIdentifier, indexPath);
    const auto cardsHeader = std::dynamic_pointer_cast<GifCardsCollectionReusableView>(header);
    // The bounds check keeps a section index past the two titles from reading outside the list.
    if (cardsHeader && static_cast<size_t>(indexPath.section) < cardSectionTitles().size())
        if (const auto title = cardsHeader->titleForSection())
            title->setText(cardSectionTitles()[static_cast<size_t>(indexPath.section)]);
    return header;
}

void CardsViewController::willDisplayCell(ui::CollectionView& view, ui::CollectionViewCell& cell,
                                          const ui::IndexPath&) {
    // Only card cells are animated, rounded to radius 8 and clipped.
    if (!dynamic_cast<GifsCollectionViewCell*>(&cell))
        return;
    if (auto* cards = dynamic_cast<services::CardAnimationCollectionView*>(&view))
        cards->animateCell(cell);
    cell.layer()->setCornerRadius(cardCornerRadius);
    cell.layer()->setMasksToBounds(true);
}

void CardsViewController::scrollViewDidScroll(ui::ScrollView&) {
    // Re-runs the animation on every visible card so each card's scale follows its position while
    // scrolling.
    if (const auto cards = gifsCollectionView())
        cards->animateVisibleCells();
}

} // namespace varnelo
