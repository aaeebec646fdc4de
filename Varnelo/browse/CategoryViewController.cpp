/*
 * Drives one grid screen in either mode. In search mode, viewDidLoad starts a background request
 * whose answer comes back through gifsDidLoad. That either hides the grid and adds a "No Results"
 * label, or hands a filtered page to showPage and fades the grid in. Reaching the end calls
 * loadMore, which steps the offset and appends. In favourites mode the grid is filled from local
 * storage on a later main-queue turn and refilled whenever the grid asks. Appearing starts the
 * activation watch and plays the visible players; disappearing stops the watch.
 */
#include "Varnelo/browse/CategoryViewController.h"

#include "Varnelo/browse/BlockedWords.h"
#include "Varnelo/browse/GifImageCollectionViewCell.h"
#include "Varnelo/service/GifManager.h"
#include "Varnelo/store/LocalDataManager.h"
#include "Varnelo/store/LocalGif.h"
#include "Varnelo/ui/AttributedTextHelpers.h"
#include "dispatch/Queue.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/WeakSelf.h"

#include <algorithm>
#include <cassert>

namespace varnelo {
namespace {

// An item is dropped only when both its lower-cased title and slug hold a blocked word; a missing
// field counts as empty text and so keeps the item.
bool isKept(const Content& item) {
    return containsNoBlockedWord(lowercased(item.title.value_or(""))) ||
           containsNoBlockedWord(lowercased(item.slug.value_or("")));
}

} // namespace

std::shared_ptr<CategoryViewController> CategoryViewController::make() {
    return std::make_shared<CategoryViewController>(Key{});
}

void CategoryViewController::connect(Outlets outlets) {
    outlets_ = std::move(outlets);
}

void CategoryViewController::setCategory(std::optional<std::string> category) {
    assert(dispatch::isMainThread());
    category_ = std::move(category);
}

void CategoryViewController::setIsFavorites(bool isFavorites) {
    assert(dispatch::isMainThread());
    isFavorites_ = isFavorites;
}

void CategoryViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto grid = collectionView();
    // Favourites mode returns here, so it never fetches from the service or loads more.
    if (isFavorites_) {
        loadFavorites();
        if (grid) {
            grid->requestUpdateHandler = [weak = ui::weakSelf(this)] {
                if (auto self = weak.lock())
                    self->loadFavorites();
            };
        }
        return;
    }
    // The first page uses the search endpoint at offset 0, since no load-more has run yet.
    fetchGifs(category_, false, ApiEndPoint::search);
    if (grid) {
        grid->loadMoreDataHandler = [weak = ui::weakSelf(this)] {
            if (auto self = weak.lock())
                self->loadMore();
        };
    }
}

void CategoryViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    observeActivation();
    playPlayers();
}

void CategoryViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    activationObservation_.stop();
}

void CategoryViewController::loadMore() {
    // The offset grows before the fetch: the first load-more asks at 30, the next at 60.
    currentOffset_ += pageSize;
    // Later pages come from the tranding endpoint with the same category text.
    fetchGifs(category_, true, ApiEndPoint::tranding);
}

void CategoryViewController::loadFavorites() {
    dispatch::Queue::main().async([self = std::static_pointer_cast<CategoryViewController>(
                                       shared_from_this())] { self->showFavorites(); });
}

void CategoryViewController::showFavorites() {
    // The grid is replaced, not appended to; the sort is stable, so favourites with equal stamps
    // keep their stored order.
    auto favorites = LocalDataManager::getObjects<LocalGif>();
    // ISO 8601 texts of the time of storing compare chronologically as text.
    std::stable_sort(favorites.begin(), favorites.end(), [](const LocalGif& a, const LocalGif& b) {
        return a.importDatetime > b.importDatetime;
    });
    std::vector<Content> items;
    items.reserve(favorites.size());
    for (const auto& favorite : favorites)
        items.push_back(favorite.toContent());
    if (auto grid = collectionView())
        grid->setData(items, false);
    stopSpinner();
}

void CategoryViewController::fetchGifs(const std::optional<std::string>& query, bool isLoadMore,
                                       ApiEndPoint mode) {
    // The offset is read here, on the main queue where the load-more step writes it, and
    // travels by value: the background step never touches the screen.
    dispatch::Queue::global(dispatch::QualityOfService::background)
        .async([weak = ui::weakSelf(this), query, isLoadMore, mode, offset = currentOffset_] {
            requestGifs(weak, query, isLoadMore, mode, offset);
        });
}

void CategoryViewController::requestGifs(const std::weak_ptr<CategoryViewController>& screen,
                                         const std::optional<std::string>& query, bool isLoadMore,
                                         ApiEndPoint mode, std::int64_t offset) {
    GifManager::shared().fetch(query, mode, offset,
                               [screen, query, isLoadMore](std::optional<GifContent> page,
                                                           std::optional<foundation::Error> error) {
                                   if (auto self = screen.lock())
                                       self->gifsDidLoad(page, error, query, isLoadMore);
                               });
}

void CategoryViewController::gifsDidLoad(const std::optional<GifContent>& page,
                                         const std::optional<foundation::Error>& error,
                                         const std::optional<std::string>& query, bool isLoadMore) {
    assert(dispatch::isMainThread());
    // A missing page counts as a failure even without an error; empty means present, zero-length
    // data, while absent data goes on to showPage.
    const bool failed = error || !page;
    const bool empty = !failed && page->data && page->data->empty();
    if (isLoadMore && (failed || empty)) {
        // A later page that adds nothing must not hide or contradict the items shown.
        stopSpinner();
        return;
    }
    // A failed first page hides the grid and adds the label, and unlike the empty case it returns
    // before the fade-in.
    if (failed) {
        stopSpinner();
        if (auto grid = collectionView())
            grid->setAlpha(0);
        showNoResultsLabel();
        return;
    }
    // An empty first page adds the label but still reaches fadeGridIn below, so the grid's alpha
    // returns to 1 after the delay.
    if (empty) {
        if (auto grid = collectionView())
            grid->setAlpha(0);
        showNoResultsLabel();
    } else {
        showPage(*page, query, isLoadMore);
    }
    stopSpinner();
    fadeGridIn();
}

void CategoryViewController::showPage(const GifContent& page,
                                      const std::optional<std::string>& query, bool isLoadMore) {
    // A blocked query discards the whole page; on a load-more nothing new is shown and the items
    // already there stay.
    if (!containsNoBlockedWord(lowercased(query.value_or("")))) {
        if (!isLoadMore)
            showNoResultsLabel();
        return;
    }
    std::optional<std::vector<Content>> items;
    if (page.data) {
        items.emplace();
        // Absent data stays nullopt and is passed to setData as such; present data is filtered by
        // isKept, so a page of 30 may add fewer.
        std::copy_if(page.data->begin(), page.data->end(), std::back_inserter(*items), isKept);
    }
    if (auto grid = collectionView())
        grid->setData(items, isLoadMore);
}

void CategoryViewController::stopSpinner() {
    if (auto spinner = loadingSpinner())
        spinner->stopAnimating();
}

void CategoryViewController::fadeGridIn() {
    auto grid = collectionView();
    if (!grid)
        return;
    // Waits 1.5 s, then animates alpha to 1 over 0.3 s; the closure holds the grid strongly until
    // it runs.
    ui::View::animate(gridFadeDuration, gridFadeDelay, ui::AnimationOptions{},
                      [grid] { grid->setAlpha(1); });
}

void CategoryViewController::showNoResultsLabel() {
    // The label is 290 by 70, centred horizontally on the root at y = 100; without the named font
    // it falls back to a bold system font of the same size.
    auto root = view();
    auto label = ui::Label::make(graphics::Rect::make(0, 0, noResultsWidth, noResultsHeight));
    label->textAlignment = ui::TextAlignment::center;
    label->setFont(ui::Font::named(noResultsFontName, noResultsFontSize)
                       .value_or(ui::Font::boldSystemFont(noResultsFontSize)));
    label->setNumberOfLines(0);
    label->setText(noResultsText);
    label->lineBreakMode = ui::LineBreakMode::byTruncatingTail;
    label->setCenter({root->center().x, noResultsCentreY});
    root->addSubview(label);
}

void CategoryViewController::playPlayers() {
    auto grid = collectionView();
    if (!grid)
        return;
    for (const auto& cell : grid->visibleCells()) {
        const auto gifCell = std::dynamic_pointer_cast<GifImageCollectionViewCell>(cell);
        // Cells of other types, or without a player, are skipped.
        if (const auto player = gifCell ? gifCell->player() : nullptr)
            player->play();
    }
}

void CategoryViewController::observeActivation() {
    // start does nothing while a watch is registered, so repeated appearances keep one; the weak
    // capture does not keep the screen alive.
    activationObservation_.start([weak = ui::weakSelf(this)] {
        if (auto self = weak.lock())
            self->playPlayers();
    });
}

} // namespace varnelo
