#pragma once

#include "Varnelo/browse/ActivationObservation.h"
#include "Varnelo/browse/PinterestCollectionView.h"
#include "Varnelo/service/ApiEndPoint.h"
#include "Varnelo/service/GifContent.h"
#include "foundation/Error.h"
#include "foundation/NotificationCenter.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace varnelo {

// One list of items in the staggered grid, in one of two modes chosen by the opener before
// the view loads:
// - search results (`category` set): the service's search for the text, then, as the user
//   scrolls, pages of the trending feed appended below. A text with a blocked word shows
//   "No Results" and nothing else; items whose title and slug both carry one are dropped.
// - favourites (`isFavorites`): every stored favourite, newest first, read again whenever the
//   detail screen opened from the grid adds or removes one.
// Only a first page shows "No Results": a later page that fails or adds nothing leaves the
// grid and its items as they are. While on screen it
// restarts its visible players whenever the application becomes active. Main queue only.
class CategoryViewController : public ui::ViewController {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* sceneIdentifier = "CategoryViewController";
    static constexpr const char* noResultsText = "No Results";
    static constexpr const char* noResultsFontName = "HelveticaNeue-Bold";
    static constexpr double noResultsFontSize = 22;
    static constexpr double noResultsWidth = 290;
    static constexpr double noResultsHeight = 70;
    static constexpr double noResultsCentreY = 100;
    static constexpr std::int64_t pageSize = 30;
    static constexpr double gridFadeDelay = 1.5;
    static constexpr double gridFadeDuration = 0.3;

    static std::shared_ptr<CategoryViewController> make();
    explicit CategoryViewController(Key) {}

    // The views the scene builds and connects before the view loads.
    struct Outlets {
        std::weak_ptr<PinterestCollectionView> collectionView;
        std::weak_ptr<ui::ActivityIndicatorView> loadingSpinner;
    };
    void connect(Outlets outlets);
    [[nodiscard]] std::shared_ptr<PinterestCollectionView> collectionView() const {
        return outlets_.collectionView.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::ActivityIndicatorView> loadingSpinner() const {
        return outlets_.loadingSpinner.lock();
    }

    // The text searched for in search-results mode.
    [[nodiscard]] const std::optional<std::string>& category() const { return category_; }
    // The trending offset of the latest load-more: grows by a page each, never reset.
    [[nodiscard]] std::int64_t currentOffset() const { return currentOffset_; }
    [[nodiscard]] bool isFavorites() const { return isFavorites_; }
    // The opener's choice of mode, made before the view loads.
    void setCategory(std::optional<std::string> category);
    void setIsFavorites(bool isFavorites);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Reads every favourite on a later main-queue turn and shows them, newest first.
    void loadFavorites();
    // The offset is taken now; the request leaves from the background queue and its answer
    // is handled here on the main queue.
    void fetchGifs(const std::optional<std::string>& query, bool isLoadMore, ApiEndPoint mode);
    void gifsDidLoad(const std::optional<GifContent>& page,
                     const std::optional<foundation::Error>& error,
                     const std::optional<std::string>& query, bool isLoadMore);
    // Adds another "No Results" label on top of the view.
    void showNoResultsLabel();
    void playPlayers();

private:
    static void requestGifs(const std::weak_ptr<CategoryViewController>& screen,
                            const std::optional<std::string>& query, bool isLoadMore,
                            ApiEndPoint mode, std::int64_t offset);
    void loadMore();
    void showFavorites();
    void showPage(const GifContent& page, const std::optional<std::string>& query, bool isLoadMore);
    void stopSpinner();
    void fadeGridIn();
    void observeActivation();

    Outlets outlets_;
    std::optional<std::string> category_;
    std::int64_t currentOffset_ = 0;
    bool isFavorites_ = false;
    ActivationObservation activationObservation_;
};

} // namespace varnelo
