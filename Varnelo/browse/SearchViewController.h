#pragma once

#include "Varnelo/browse/ActivationObservation.h"
#include "Varnelo/browse/PinterestCollectionView.h"
#include "Varnelo/service/ApiEndPoint.h"
#include "Varnelo/service/CategoriesResult.h"
#include "Varnelo/service/GifContent.h"
#include "foundation/Error.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Timer.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/CollectionView.h"
#include "ui/CollectionViewDataSource.h"
#include "ui/CollectionViewDelegate.h"
#include "ui/SearchController.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnelo {

class SearchSuggestionsViewController;

// The search tab: a strip of category chips, a header band kept under the navigation bar,
// and the trending feed in the staggered grid, paged 30 items at a time as the user scrolls.
// Its search field lists the trending terms while editing begins and the service's tag
// suggestions 0.3 s after the text last changed; the search button, a chip or a chosen term
// opens the category screen ("CategorySegue"), the heart in the header band the favourites
// ("FavoritesSegue").
//
// While on screen it restarts its visible players whenever the application becomes active,
// through one observation at a time. Service answers that arrive after it is gone are
// dropped. Main queue only.
class SearchViewController : public ui::ViewController,
                             public ui::SearchResultsUpdating,
                             public ui::SearchBarDelegate,
                             public ui::CollectionViewDataSource,
                             public ui::CollectionViewDelegateFlowLayout {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* sceneIdentifier = "SearchViewController";
    static constexpr const char* categorySegue = "CategorySegue";
    static constexpr const char* favoritesSegue = "FavoritesSegue";
    static constexpr const char* favoritesTitle = "Favorites";
    static constexpr const char* showFavoritesAction = "showFavorites:";
    static constexpr const char* searchPlaceholder = "Search GIPHY";
    static constexpr const char* termSearchEvent = "term_search";
    static constexpr std::int64_t pageSize = 30;
    static constexpr double gridTopInset = 110;
    static constexpr double gridFadeDelay = 2.0;
    static constexpr double gridFadeDuration = 0.3;
    static constexpr double chipWidth = 135;
    static constexpr double chipHeight = 60;
    static constexpr double stripSideInset = 8;
    static constexpr double slideInDistance = 200;
    static constexpr double slideInDuration = 0.5;
    static constexpr double suggestionDelay = 0.3;
    static constexpr double suggestionsFadeDuration = 0.4;
    static constexpr double suggestionsDetachDelay = 0.3;

    static std::shared_ptr<SearchViewController> make();
    explicit SearchViewController(Key);

    // The views the scene builds; it connects all of them before the view loads.
    struct Outlets {
        std::weak_ptr<ui::CollectionView> categoryCollectionView;
        std::weak_ptr<PinterestCollectionView> collectionView;
        std::weak_ptr<ui::View> headerView;
        std::weak_ptr<ui::ActivityIndicatorView> loadingSpinner;
        std::weak_ptr<ui::Button> favoritesButton;
    };
    void connect(Outlets outlets);

    [[nodiscard]] std::shared_ptr<ui::CollectionView> categoryCollectionView() const {
        return outlets_.categoryCollectionView.lock();
    }
    [[nodiscard]] std::shared_ptr<PinterestCollectionView> collectionView() const {
        return outlets_.collectionView.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::View> headerView() const {
        return outlets_.headerView.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::ActivityIndicatorView> loadingSpinner() const {
        return outlets_.loadingSpinner.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Button> favoritesButton() const {
        return outlets_.favoritesButton.lock();
    }

    // The category name or search text handed to the category screen.
    [[nodiscard]] const std::optional<std::string>& selectedCategory() const {
        return selectedCategory_;
    }
    [[nodiscard]] const std::optional<std::vector<Category>>& categories() const {
        return categories_;
    }
    // The trending search terms, each with "#" in front.
    [[nodiscard]] const std::vector<std::string>& trendingTerms() const { return trendingTerms_; }
    [[nodiscard]] std::shared_ptr<foundation::Timer> searchTimer() const { return searchTimer_; }
    // The trending feed's paging offset: grows by a page per load-more, never reset.
    [[nodiscard]] std::int64_t currentOffset() const { return currentOffset_; }
    // The strip positions that have played their slide-in.
    [[nodiscard]] const std::vector<ui::IndexPath>& animatedCells() const { return animatedCells_; }
    // The suggestions screen of the latest editing, kept after it was detached.
    [[nodiscard]] std::shared_ptr<SearchSuggestionsViewController>
    searchSuggestionsViewController() const {
        return searchSuggestionsViewController_;
    }
    [[nodiscard]] std::shared_ptr<ui::SearchController> searchController() const {
        return searchController_;
    }

    // Life cycle.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // Places the header band under the navigation bar, and the grid from the band's top to the
    // bottom of the screen.
    void viewDidLayoutSubviews() override;
    void prepare(ui::StoryboardSegue& segue, const std::shared_ptr<ui::Responder>& sender) override;

    // The trending grid. The offset is taken now; the request leaves from the background
    // queue and its answer is handled here on the main queue.
    void fetchGifs(const std::string& query, bool isLoadMore, ApiEndPoint mode);
    void gifsDidLoad(const std::optional<GifContent>& page,
                     const std::optional<foundation::Error>& error, bool isLoadMore);
    void showGifs(const std::vector<Content>& items, bool isLoadMore);
    void categoriesDidLoad(std::optional<std::vector<Category>> result);
    void trendingSearchesDidLoad(const std::optional<std::vector<std::string>>& terms);
    void updateHeaderPosition();
    void checkRatingPrompt();
    void playPlayers();

    // The search field and its suggestions.
    void setupSearchController();
    void showSuggestions();
    void hideSuggestions();
    // Logs "term_search" with the term as listed and opens the category screen for it.
    void suggestionSelected(const std::string& term);

    // Search bar and search controller.
    void searchBarTextDidBeginEditing(ui::SearchBar&) override;
    void textDidChange(ui::SearchBar&, const std::string& searchText) override;
    void searchBarCancelButtonClicked(ui::SearchBar&) override;
    void searchBarSearchButtonClicked(ui::SearchBar& searchBar) override;
    void updateSearchResults(ui::SearchController&) override {}

    // The category strip.
    int numberOfItemsInSection(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&,
                                                          const ui::IndexPath& indexPath) override;
    std::optional<graphics::Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&,
                                                const ui::IndexPath&) override;
    std::optional<graphics::EdgeInsets>
    insetForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int section) override;
    void willDisplayCell(ui::CollectionView&, ui::CollectionViewCell& cell,
                         const ui::IndexPath& indexPath) override;
    void didSelectItemAt(ui::CollectionView&, const ui::IndexPath& indexPath) override;

    // The text a category screen searches for: lower case, without "#".
    [[nodiscard]] static std::string searchText(const std::string& text);

private:
    static void requestGifs(const std::weak_ptr<SearchViewController>& screen,
                            const std::string& query, bool isLoadMore, ApiEndPoint mode,
                            std::int64_t offset);
    static void requestSuggestions(const std::shared_ptr<SearchSuggestionsViewController>& list,
                                   const std::string& text);
    void placeGridBelowNavigationBar();
    void loadMore();
    void pausePlayers();
    void observeActivation();
    void openCategory(const std::string& text);
    [[nodiscard]] bool hasEmbeddedSuggestions() const;
    void slideIn(ui::CollectionViewCell& cell, const ui::IndexPath& indexPath);

    Outlets outlets_;
    std::optional<std::string> selectedCategory_;
    std::optional<std::vector<Category>> categories_;
    std::vector<std::string> trendingTerms_;
    std::shared_ptr<foundation::Timer> searchTimer_;
    std::int64_t currentOffset_ = 0;
    std::vector<ui::IndexPath> animatedCells_;
    std::shared_ptr<SearchSuggestionsViewController> searchSuggestionsViewController_;
    std::shared_ptr<ui::SearchController> searchController_;
    ActivationObservation activationObservation_;
};

} // namespace varnelo
