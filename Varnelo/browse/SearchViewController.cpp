/*
 * Runs the search tab: a grid of GIFs fed page by page from GifManager, a strip of category chips,
 * and a search field whose suggestions list is embedded as a child while it is edited. Network
 * replies come back through weak pointers, are expected on the main queue and are applied on a
 * later main-queue turn. Choosing a chip, a suggestion or the search button stores a category name
 * and runs the category segue, and prepare then passes that name on. At layout the band is moved
 * under the navigation bar before the grid is fitted below the band.
 */
#include "Varnelo/browse/SearchViewController.h"

#include "Varnelo/browse/CategoryCollectionViewCell.h"
#include "Varnelo/browse/CategoryViewController.h"
#include "Varnelo/browse/GifImageCollectionViewCell.h"
#include "Varnelo/browse/SearchSuggestionsViewController.h"
#include "Varnelo/service/GifManager.h"
#include "Varnelo/ui/AttributedTextHelpers.h"
#include "Varnelo/ui/SceneLayout.h"
#include "Varnelo/ui/ViewHelpers.h"
#include "dispatch/Queue.h"
#include "graphics/Image.h"
#include "services/AnalyticsClient.h"
#include "services/RatingPrompt.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/StoryboardSegue.h"
#include "ui/WeakSelf.h"

#include <algorithm>
#include <cassert>

namespace varnelo {
namespace {

// Plays or pauses the player of every grid cell on screen; cells out of view keep theirs.
template <class Action> void forEachVisiblePlayer(PinterestCollectionView* grid, Action action) {
    if (!grid)
        return;
    for (const auto& cell : grid->visibleCells()) {
        // Cells of another type, or without a player, are passed over.
        const auto gifCell = std::dynamic_pointer_cast<GifImageCollectionViewCell>(cell);
        if (const auto player = gifCell ? gifCell->player() : nullptr)
            action(*player);
    }
}

std::shared_ptr<const graphics::Image> emptyImage() {
    return graphics::Image::make(1, 1, std::vector<std::uint8_t>(4, 0));
}

} // namespace

std::shared_ptr<SearchViewController> SearchViewController::make() {
    return std::make_shared<SearchViewController>(Key{});
}

SearchViewController::SearchViewController(Key) {
    // Registered by name so targets such as the favourites button can reach them;
    // showFavoritesAction runs the favourites segue, whose prepare marks the destination as
    // favourites.
    registerAction("playPlayers", [this](const std::shared_ptr<ui::Responder>&) { playPlayers(); });
    registerAction("dismiss:", [this](const std::shared_ptr<ui::Responder>&) { dismiss(true); });
    registerAction(showFavoritesAction, [this](const std::shared_ptr<ui::Responder>&) {
        performSegue(favoritesSegue, shared_from_this());
    });
}

void SearchViewController::connect(Outlets outlets) {
    outlets_ = std::move(outlets);
}

void SearchViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    definesPresentationContext = true;
    // The categories, the first grid page and the trending terms are requested independently, and
    // each reply goes through a weak pointer, so a screen gone by then ignores it.
    GifManager::getCategories(
        [weak = ui::weakSelf(this)](std::optional<std::vector<Category>> result) {
            if (auto self = weak.lock())
                self->categoriesDidLoad(std::move(result));
        });
    setupSearchController();
    auto grid = collectionView();
    if (grid) {
        grid->loadMoreDataHandler = [weak = ui::weakSelf(this)] {
            if (auto self = weak.lock())
                self->loadMore();
        };
        // The top inset equals the band height, so the first row sits below the band rather than
        // under it.
        grid->setContentInset({gridTopInset, 0, 0, 0});
        // At rest the grid shows its top, inset included, as a grid scrolled back up does.
        grid->setContentOffset(grid->minimumContentOffset());
    }
    // The first page is the trending feed with an empty query, fetched at the current offset.
    fetchGifs("", false, ApiEndPoint::tranding);
    GifManager::getTrendingSearches(
        [weak = ui::weakSelf(this)](std::optional<std::vector<std::string>> terms) {
            if (auto self = weak.lock())
                self->trendingSearchesDidLoad(terms);
        });
    if (grid) {
        // Each scroll queues a header reposition for a later main-queue turn, through a weak
        // pointer.
        grid->scrollInsetsHandler = [weak = ui::weakSelf(this)](graphics::Point) {
            if (auto self = weak.lock())
                dispatch::Queue::main().async([self] { self->updateHeaderPosition(); });
        };
    }
}

void SearchViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Resumes the visible GIFs and starts watching for activation, which plays them again;
    // viewDidDisappear undoes both.
    playPlayers();
    observeActivation();
}

void SearchViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Queued so the prompt check runs after the appearance finishes, with the screen kept alive
    // until then.
    dispatch::Queue::main().async([self = std::static_pointer_cast<SearchViewController>(
                                       shared_from_this())] { self->checkRatingPrompt(); });
}

void SearchViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    pausePlayers();
    activationObservation_.stop();
}

void SearchViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // Order matters: placeGridBelowNavigationBar reads the band's new top, so the band must be
    // moved first.
    updateHeaderPosition();
    placeGridBelowNavigationBar();
}

void SearchViewController::placeGridBelowNavigationBar() {
    const auto grid = collectionView();
    const auto header = headerView();
    if (!grid || !header)
        return;
    // The grid begins where the band does, so its top inset (the band's height) puts the first
    // row just below the band; from the screen's top it would lie under the navigation bar and
    // the search field.
    const auto bounds = view()->bounds();
    const double top = header->frame().minY();
    // Example: with bounds 0 to 800 high and the band's top at 100, the grid gets y 100 and height
    // 700; max keeps the height at 0 if the band lies below the bottom.
    const auto frame = graphics::Rect::make(bounds.minX(), top, bounds.width(),
                                            std::max(0.0, bounds.maxY() - top));
    // Setting the frame only when it differs avoids a redundant frame change on every layout pass.
    if (grid->frame() != frame)
        grid->setFrame(frame);
}

void SearchViewController::prepare(ui::StoryboardSegue& segue,
                                   const std::shared_ptr<ui::Responder>&) {
    const auto destination = std::dynamic_pointer_cast<CategoryViewController>(segue.destination());
    if (!destination)
        return;
    // The favourites segue ignores the selected category.
    if (segue.identifier() == favoritesSegue) {
        destination->setIsFavorites(true);
        destination->setTitle(favoritesTitle);
        return;
    }
    // For the category segue the stored name serves as both the category and the title; after a
    // chip tap out of range it is unset.
    destination->setCategory(selectedCategory_);
    destination->setTitle(selectedCategory_);
}

void SearchViewController::fetchGifs(const std::string& query, bool isLoadMore, ApiEndPoint mode) {
    // The offset is read here, on the main queue where the load-more step writes it, and
    // travels by value: the background step never touches the screen.
    dispatch::Queue::global(dispatch::QualityOfService::background)
        .async([weak = ui::weakSelf(this), query, isLoadMore, mode, offset = currentOffset_] {
            // requestGifs holds only the weak pointer, so the reply is dropped if the screen has
            // gone.
            requestGifs(weak, query, isLoadMore, mode, offset);
        });
}

void SearchViewController::requestGifs(const std::weak_ptr<SearchViewController>& screen,
                                       const std::string& query, bool isLoadMore, ApiEndPoint mode,
                                       std::int64_t offset) {
    GifManager::shared().fetch(query, mode, offset,
                               [screen, isLoadMore](std::optional<GifContent> page,
                                                    std::optional<foundation::Error> error) {
                                   if (auto self = screen.lock())
                                       self->gifsDidLoad(page, error, isLoadMore);
                               });
}

void SearchViewController::gifsDidLoad(const std::optional<GifContent>& page,
                                       const std::optional<foundation::Error>& error,
                                       bool isLoadMore) {
    assert(dispatch::isMainThread());
    // On an error or a missing page nothing changes, and the spinner keeps turning.
    if (error || !page)
        return;
    if (!page->data || page->data->empty()) {
        // An empty later page leaves the items already shown in view.
        if (auto grid = collectionView(); grid && !isLoadMore)
            grid->setAlpha(0);
        return;
    }
    // The items are copied into the queued step, which also keeps the screen alive until it runs.
    dispatch::Queue::main().async(
        [self = std::static_pointer_cast<SearchViewController>(shared_from_this()),
         items = *page->data, isLoadMore] { self->showGifs(items, isLoadMore); });
}

void SearchViewController::showGifs(const std::vector<Content>& items, bool isLoadMore) {
    auto grid = collectionView();
    if (grid)
        grid->setData(items, isLoadMore);
    if (auto spinner = loadingSpinner())
        spinner->stopAnimating();
    if (grid) {
        // The fade starts once the grid has its data, running over gridFadeDuration after
        // gridFadeDelay.
        ui::View::animate(gridFadeDuration, gridFadeDelay, ui::AnimationOptions{},
                          [grid] { grid->setAlpha(1); });
    }
}

void SearchViewController::loadMore() {
    // The offset moves on by one page before the request reads it: from offset 0, the first
    // load-more asks for pageSize and the next for twice that.
    currentOffset_ += pageSize;
    fetchGifs("", true, ApiEndPoint::tranding);
}

void SearchViewController::categoriesDidLoad(std::optional<std::vector<Category>> result) {
    assert(dispatch::isMainThread());
    // A failed request stores nullopt, which leaves the strip with no items.
    categories_ = std::move(result);
    // The reload waits for a later main-queue turn and is skipped if the screen or the strip has
    // gone.
    dispatch::Queue::main().async([weak = ui::weakSelf(this)] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto strip = self->categoryCollectionView())
            strip->reloadData();
    });
}

void SearchViewController::trendingSearchesDidLoad(
    const std::optional<std::vector<std::string>>& terms) {
    assert(dispatch::isMainThread());
    // A failed request keeps the earlier terms.
    if (!terms)
        return;
    trendingTerms_.clear();
    for (const auto& term : *terms)
        trendingTerms_.push_back("#" + term);
}

void SearchViewController::updateHeaderPosition() {
    auto header = headerView();
    if (!header)
        return;
    const auto navigation = navigationController();
    auto frame = header->frame();
    // The band's top moves to the navigation bar's bottom edge, or to 0 without a navigation
    // controller; only y changes.
    frame.origin.y = navigation ? navigation->navigationBar()->frame().maxY() : 0;
    header->setFrame(frame);
}

void SearchViewController::checkRatingPrompt() {
    // No prompt while the suggestions list is embedded as a child.
    if (hasEmbeddedSuggestions())
        return;
    services::RatingPrompt::shared().showPromptIfNeeded(
        std::static_pointer_cast<ui::ViewController>(shared_from_this()));
}

void SearchViewController::playPlayers() {
    forEachVisiblePlayer(collectionView().get(), [](media::Player& player) { player.play(); });
}

void SearchViewController::pausePlayers() {
    forEachVisiblePlayer(collectionView().get(), [](media::Player& player) { player.pause(); });
}

void SearchViewController::observeActivation() {
    // The observation is started on each appearance and stopped in viewDidDisappear; its callback
    // replays the visible players.
    activationObservation_.start([weak = ui::weakSelf(this)] {
        if (auto self = weak.lock())
            self->playPlayers();
    });
}

// The search field and its suggestions.

void SearchViewController::setupSearchController() {
    searchController_ = ui::SearchController::make(searchSuggestionsViewController_);
    const auto& bar = searchController_->searchBar();
    // The screen serves as both the bar's delegate and the results updater, through weak pointers.
    bar->delegate = ui::weakSelf(this);
    bar->setPlaceholder(searchPlaceholder);
    searchController_->searchResultsUpdater = ui::weakSelf(this);
    definesPresentationContext = true;
    searchController_->obscuresBackgroundDuringPresentation = false;
    searchController_->hidesNavigationBarDuringPresentation = true;
    bar->setTintColor(graphics::Color::white());
    navigationItem()->searchController = searchController_;
    // The field stays visible while the grid scrolls.
    navigationItem()->hidesSearchBarWhenScrolling = false;
    if (const auto navigation = navigationController()) {
        // A new one-by-one image from emptyImage replaces both the bar's shadow image and its
        // background image.
        navigation->navigationBar()->shadowImage = emptyImage();
        navigation->navigationBar()->setBackgroundImage(emptyImage(),
                                                        ui::BarMetrics::defaultMetrics);
    }
}

bool SearchViewController::hasEmbeddedSuggestions() const {
    // Any child of the suggestions type counts, whichever instance it is.
    return std::any_of(children().begin(), children().end(), [](const auto& child) {
        return std::dynamic_pointer_cast<SearchSuggestionsViewController>(child) != nullptr;
    });
}

void SearchViewController::showSuggestions() {
    // While a list is still embedded, beginning to edit again keeps that list and its state.
    if (hasEmbeddedSuggestions())
        return;
    // Each showing otherwise creates a new list from the storyboard scene, replacing the stored
    // one.
    searchSuggestionsViewController_ = scene::instantiate<SearchSuggestionsViewController>(
        SearchSuggestionsViewController::sceneIdentifier);
    const auto suggestions = searchSuggestionsViewController_;
    if (!suggestions)
        return;
    const auto self = std::static_pointer_cast<SearchViewController>(shared_from_this());
    // Child containment order: addChild, then the view goes in, then didMove; the delayed detach
    // in hideSuggestions runs the reverse.
    addChild(suggestions);
    pinToSafeArea(suggestions->view(), view());
    suggestions->didMove(self);
    const auto table = suggestions->tableView();
    if (table)
        table->setAlpha(0);
    // The new list starts with the trending terms and no current search, so it shows them under
    // its header, and it fades in from transparent over suggestionsFadeDuration.
    suggestions->setData(trendingTerms_);
    suggestions->reloadTable();
    suggestions->suggestionDidSelectHandler = [weak = ui::weakSelf(this)](const std::string& term) {
        if (auto screen = weak.lock())
            screen->suggestionSelected(term);
    };
    if (table)
        ui::View::animate(suggestionsFadeDuration, [table] { table->setAlpha(1); });
}

void SearchViewController::hideSuggestions() {
    // The stored list is kept after hiding, so textDidChange can still write to it.
    const auto suggestions = searchSuggestionsViewController_;
    if (!suggestions)
        return;
    if (auto table = suggestions->tableView())
        table->setAlpha(0);
    // The table vanishes at once, but detaching waits suggestionsDetachDelay; the block holds the
    // list alive and skips detaching if the list has already left its parent.
    dispatch::Queue::main().asyncAfter(suggestionsDetachDelay, [suggestions] {
        if (!suggestions->parent())
            return;
        suggestions->willMove(nullptr);
        suggestions->removeFromParent();
        suggestions->view()->removeFromSuperview();
    });
}

void SearchViewController::searchBarTextDidBeginEditing(ui::SearchBar&) {
    showSuggestions();
}

void SearchViewController::textDidChange(ui::SearchBar&, const std::string& searchText) {
    // Each keystroke cancels the pending request, so only text left unchanged for suggestionDelay
    // is looked up: typing "c", "ca", "cat" quickly asks once, for "cat".
    if (searchTimer_) {
        searchTimer_->invalidate();
        searchTimer_.reset();
    }
    const auto suggestions = searchSuggestionsViewController_;
    if (!suggestions)
        return;
    // Cleared text goes back to the trending list under its header, with no request.
    if (searchText.empty()) {
        suggestions->setCurrentSearch({});
        suggestions->setData({});
        suggestions->reloadTable();
        suggestions->setData(trendingTerms_);
        suggestions->reloadTable();
        return;
    }
    searchTimer_ = foundation::Timer::scheduledTimer(
        suggestionDelay, false, [suggestions, searchText](foundation::Timer&) {
            // The timer captures the list and the text rather than the screen.
            requestSuggestions(suggestions, searchText);
        });
}

void SearchViewController::requestSuggestions(
    const std::shared_ptr<SearchSuggestionsViewController>& list, const std::string& text) {
    // The search is recorded before the reply, so rows drawn from now on carry the search icon and
    // no header; the list is held weakly, and a reply arriving after it has gone is dropped.
    list->setCurrentSearch(text);
    GifManager::getSearchTags(text, [weak = std::weak_ptr(list)](std::vector<std::string> names) {
        if (auto suggestions = weak.lock())
            suggestions->setSuggestions(std::move(names));
    });
}

void SearchViewController::searchBarCancelButtonClicked(ui::SearchBar&) {
    hideSuggestions();
}

void SearchViewController::searchBarSearchButtonClicked(ui::SearchBar& searchBar) {
    // The typed text goes through the same normalising as a chosen suggestion.
    openCategory(searchBar.text());
}

void SearchViewController::suggestionSelected(const std::string& term) {
    // Only chosen suggestions are logged; the search button and the chips are not.
    services::AnalyticsClient::shared().logEvent(termSearchEvent, {{"term", term}});
    openCategory(term);
}

void SearchViewController::openCategory(const std::string& text) {
    selectedCategory_ = searchText(text);
    performSegue(categorySegue, shared_from_this());
}

std::string SearchViewController::searchText(const std::string& text) {
    // Lower-cases and removes every '#': "#Funny Cats" becomes "funny cats".
    auto lower = lowercased(text);
    std::erase(lower, '#');
    return lower;
}

// The category strip.

int SearchViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    // No categories, or a failed request, gives an empty strip.
    return categories_ ? static_cast<int>(categories_->size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell>
SearchViewController::cellForItemAt(ui::CollectionView& strip, const ui::IndexPath& indexPath) {
    auto cell = strip.dequeueReusableCell(CategoryCollectionViewCell::nibName, indexPath);
    const auto chip = std::dynamic_pointer_cast<CategoryCollectionViewCell>(cell);
    if (!chip)
        return cell;
    const auto row = static_cast<size_t>(indexPath.item);
    // The label is set only for a row within the loaded categories.
    if (auto label = chip->categoryLabel(); label && categories_ && row < categories_->size())
        label->setText((*categories_)[row].name);
    // The container is recoloured through setRandomBackgroundColor every time a cell is
    // configured, reused cells included.
    if (auto container = chip->categoryContainer())
        setRandomBackgroundColor(*container);
    return cell;
}

std::optional<graphics::Size> SearchViewController::sizeForItemAt(ui::CollectionView&,
                                                                  ui::CollectionViewLayout&,
                                                                  const ui::IndexPath&) {
    // Matches the item size set on the strip's flow layout.
    return graphics::Size{chipWidth, chipHeight};
}

std::optional<graphics::EdgeInsets>
SearchViewController::insetForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    // Only left and right insets, both stripSideInset.
    return graphics::EdgeInsets{0, stripSideInset, 0, stripSideInset};
}

void SearchViewController::willDisplayCell(ui::CollectionView&, ui::CollectionViewCell& cell,
                                           const ui::IndexPath& indexPath) {
    // Each index path slides in only once; once its animation is recorded, scrolling back shows
    // the chip at rest.
    if (std::find(animatedCells_.begin(), animatedCells_.end(), indexPath) != animatedCells_.end())
        return;
    slideIn(cell, indexPath);
}

void SearchViewController::slideIn(ui::CollectionViewCell& cell, const ui::IndexPath& indexPath) {
    cell.setAlpha(0);
    // The chip starts invisible and shifted by slideInDistance along x, then springs back to its
    // place on the next main-queue turn.
    cell.setTransform(graphics::AffineTransform::translation(slideInDistance, 0));
    dispatch::Queue::main().async(
        [weak = ui::weakSelf(this), weakCell = ui::weakSelf(&cell), indexPath] {
            const auto chip = weakCell.lock();
            if (!chip)
                return;
            ui::AnimationOptions options;
            options.curve = ui::AnimationCurve::easeOut;
            ui::View::animate(slideInDuration, 0, ui::Spring{1.0, 1.0}, options, [&] {
                chip->setAlpha(1);
                chip->setTransform(graphics::AffineTransform::identity());
                // The index path is recorded inside the animation block, and only while the screen
                // still exists.
                if (auto self = weak.lock())
                    self->animatedCells_.push_back(indexPath);
            });
        });
}

void SearchViewController::didSelectItemAt(ui::CollectionView&, const ui::IndexPath& indexPath) {
    const auto row = static_cast<size_t>(indexPath.item);
    // Reset first, so a tap outside the loaded categories runs the segue with no category rather
    // than an earlier one.
    selectedCategory_.reset();
    if (categories_ && row < categories_->size())
        selectedCategory_ = (*categories_)[row].name;
    performSegue(categorySegue, shared_from_this());
}

} // namespace varnelo
