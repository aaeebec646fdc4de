#pragma once

#include "Varnelo/service/GifContent.h"
#include "foundation/Error.h"
#include "services/CardAnimationCollectionView.h"
#include "ui/CollectionViewDataSource.h"
#include "ui/CollectionViewDelegate.h"
#include "ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnelo {

// The titles of the card screen's sections, in order: "Trending", "Recommended".
const std::vector<std::string>& cardSectionTitles();

// Two sections of four animated cards that both show the first four results of one search for
// "trending", made when the view loads; cards without an item (before the answer, after an
// error, past the end of a short answer) stay empty. Every card is animated when configured,
// when about to be shown and on every scroll; section headers stay pinned while their section
// scrolls. Selecting a card does nothing. Main queue only.
class CardsViewController : public ui::ViewController,
                            public ui::CollectionViewDataSource,
                            public ui::CollectionViewDelegate {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* sceneIdentifier = "CardsViewController";
    static constexpr const char* cellIdentifier = "GifsCollectionViewCell";
    static constexpr const char* headerIdentifier = "SectionHeader";
    static constexpr const char* query = "trending";
    static constexpr int cardsPerSection = 4;
    static constexpr double cardCornerRadius = 8;
    // The card animation: cards shrink to this scale as they leave the centre.
    static constexpr double cardMinimumScale = 0.82;

    static std::shared_ptr<CardsViewController> make();
    explicit CardsViewController(Key) {}

    struct Outlets {
        // Its data source and delegate are this screen.
        std::weak_ptr<services::CardAnimationCollectionView> gifsCollectionView;
    };
    // Stores the outlets; the scene connects them before the view is used.
    void connect(Outlets outlets);

    [[nodiscard]] std::shared_ptr<services::CardAnimationCollectionView>
    gifsCollectionView() const {
        return outlets_.gifsCollectionView.lock();
    }
    // The page the service answered; stored once, by handleGifs.
    [[nodiscard]] const std::optional<GifContent>& gifs() const { return gifs_; }

    void viewDidLoad() override;
    // Chooses the animation of the cards, once.
    void setupCardAnimation();
    // Asks for the page; the answer comes to handleGifs on the main queue.
    void loadGifs();
    // The answer: a page is stored by a screen still there, which reloads its cards on a later
    // main-queue turn; an error is printed, whether or not the screen is still there.
    static void handleGifs(const std::weak_ptr<CardsViewController>& screen,
                           const std::optional<GifContent>& page,
                           const std::optional<foundation::Error>& error);

    int numberOfSections(ui::CollectionView& view) override;
    int numberOfItemsInSection(ui::CollectionView& view, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& view,
                                                          const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::CollectionReusableView>
    viewForSupplementaryElementOfKind(ui::CollectionView& view, const std::string& kind,
                                      const ui::IndexPath& indexPath) override;
    void willDisplayCell(ui::CollectionView& view, ui::CollectionViewCell& cell,
                         const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& view) override;

private:
    // The item the card at the row shows, if the page has one there.
    [[nodiscard]] const Content* itemAt(int row) const;

    Outlets outlets_;
    std::optional<GifContent> gifs_;
};

} // namespace varnelo
