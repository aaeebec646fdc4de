/*
 * Tests the search screen through SearchRoad against the catalogue's trending pages. They cover
 * the first load, paging by thirty while scrolling and where the header band sits. They also cover
 * how gifsDidLoad treats failed and empty pages, the category strip's slide-in and chip taps, the
 * favourites button, and how cell players follow appearance and app activation. Expected feeds are
 * built from trendingPage(offset) and compared by id through idsOf. Tests mostly act through the
 * fixture's driver, then advance the clock or drain the loop before checking.
 */
#include "BrowsingSetUp.h"
#include "SearchFixture.h"
#include "Varnelo/browse/CategoryCollectionViewCell.h"
#include "Varnelo/browse/GifImageCollectionViewCell.h"
#include "Varnelo/ui/ViewHelpers.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "foundation/NotificationCenter.h"
#include "support/TestSupport.h"
#include "ui/Application.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using browsetest::idsOf;
using browsetest::SearchRoad;
using browsetest::trendingPage;
using varnelo::CategoryCollectionViewCell;
using varnelo::CategoryViewController;
using varnelo::Content;
using varnelo::GifImageCollectionViewCell;
using varnelo::SearchViewController;

// first is taken by value, so the caller's vector is untouched; the result is first followed by
// second.
std::vector<Content> joined(std::vector<Content> first, const std::vector<Content>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST_F(SearchRoad, LoadsCategoriesFirstTrendingPageAndTrendingTerms) {
    openSearchScreen();
    const auto grid = search->collectionView();
    // The grid shows exactly the page at offset 0, and the offset stays 0 until a further page
    // arrives.
    EXPECT_EQ(idsOf(grid->data()), idsOf(trendingPage(0)));
    EXPECT_EQ(search->currentOffset(), 0);
    EXPECT_EQ(grid->contentInset().top, SearchViewController::gridTopInset);
    EXPECT_FALSE(search->loadingSpinner()->isAnimating());
    EXPECT_FALSE(search->categories()->empty());
    for (const auto& term : search->trendingTerms())
        EXPECT_EQ(term.front(), '#') << term;
    EXPECT_EQ(search->searchController()->searchBar()->placeholder(), "Search GIPHY");

    // A non-empty first page leaves the grid fully visible, unlike the empty first page below.
    EXPECT_EQ(grid->alpha(), 1);
}

TEST_F(SearchRoad, PagesTheTrendingFeedByThirtyAsTheUserScrolls) {
    openSearchScreen();
    const auto grid = search->collectionView();
    // Past 30 items the offset is 30 and the feed is page 0 then page 30 in order. The second
    // round extends it to 60.
    ASSERT_TRUE(scrollUntilMoreThan(*grid, 30));
    EXPECT_EQ(search->currentOffset(), 30);
    EXPECT_EQ(idsOf(grid->data()), idsOf(joined(trendingPage(0), trendingPage(30))));

    ASSERT_TRUE(scrollUntilMoreThan(*grid, 60));
    EXPECT_EQ(search->currentOffset(), 60);
    EXPECT_EQ(idsOf(grid->data()),
              idsOf(joined(joined(trendingPage(0), trendingPage(30)), trendingPage(60))));
}

TEST_F(SearchRoad, KeepsTheHeaderBandUnderTheNavigationBarWhileScrolling) {
    openSearchScreen();
    const auto grid = search->collectionView();
    const auto header = search->headerView();
    // The band is moved well off its place, to y 500 and 110 high. The scroll must bring its top
    // back to the bar's bottom while keeping its height.
    header->setFrame(graphics::Rect::make(0, 500, header->frame().width(), 110));
    driver->scroll(*grid, {0, 300});
    EXPECT_EQ(header->frame().minY(), navigation->navigationBar()->frame().maxY());
    EXPECT_EQ(header->frame().height(), 110);
}

TEST_F(SearchRoad, AtRestTheFirstRowLiesFullyBelowTheBand) {
    openSearchScreen();
    const auto grid = search->collectionView();
    const auto header = search->headerView();
    window->layoutIfNeeded();
    // Both bottoms are taken in window coordinates so they compare directly.
    const double barBottom =
        navigation->navigationBar()->convert(navigation->navigationBar()->bounds(), nullptr).maxY();
    const double bandBottom = header->convert(header->bounds(), nullptr).maxY();
    // The band must end at least gridTopInset below the bar; otherwise the cell check below would
    // prove nothing.
    ASSERT_GE(bandBottom, barBottom + SearchViewController::gridTopInset);
    EXPECT_EQ(grid->contentInset().top, SearchViewController::gridTopInset);

    // Items 0 and 1, the first row's two cells, must start below the band and end inside the
    // window.
    for (int column = 0; column < 2; ++column) {
        SCOPED_TRACE(column);
        const auto cell = grid->cellForItem(ui::IndexPath::make(column, 0));
        ASSERT_TRUE(cell);
        const auto inWindow = cell->convert(cell->bounds(), nullptr);
        EXPECT_GE(inWindow.minY(), bandBottom);
        EXPECT_LE(inWindow.maxY(), window->bounds().maxY());
    }
}

TEST_F(SearchRoad, ALaterPageThatFailsOrIsEmptyKeepsTheItemsShown) {
    varnelo::GifContent empty;
    // A present but empty data list, unlike a default GifContent, which has no list at all.
    empty.data.emplace();
    const struct {
        const char* name;
        std::optional<varnelo::GifContent> page;
        std::optional<foundation::Error> error;
    } cases[] = {
        {"error", std::nullopt, foundation::Error{"test", 1, "failed"}},
        {"error beside a page", empty, foundation::Error{"test", 1, "failed"}},
        {"no page", std::nullopt, std::nullopt},
        {"empty list", empty, std::nullopt},
        {"no list", varnelo::GifContent{}, std::nullopt},
    };
    openSearchScreen();
    const auto grid = search->collectionView();
    const auto shown = idsOf(grid->data());
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The third argument is true here and false in the empty-first-page test below; that is
        // what marks this page as a later one. Every case must leave the grid visible with the
        // same ids.
        search->gifsDidLoad(test.page, test.error, true);
        dispatch::mainloop::drain();
        EXPECT_EQ(grid->alpha(), 1);
        EXPECT_EQ(idsOf(grid->data()), shown);
    }
}

TEST_F(SearchRoad, AnEmptyFirstPageHidesTheGrid) {
    openSearchScreen();
    const auto grid = search->collectionView();
    varnelo::GifContent empty;
    empty.data.emplace();
    // The alpha is read without draining, so hiding the grid happens within the call.
    search->gifsDidLoad(empty, std::nullopt, false);
    EXPECT_EQ(grid->alpha(), 0);
}

TEST_F(SearchRoad, StripChipsSlideInOncePerPosition) {
    openSearchScreen();
    const auto strip = search->categoryCollectionView();
    // Laying out and draining creates the strip's cells and starts their slide-in.
    strip->layoutIfNeeded();
    dispatch::mainloop::drain();
    const auto first = std::dynamic_pointer_cast<CategoryCollectionViewCell>(
        strip->cellForItem(ui::IndexPath::make(0, 0)));
    ASSERT_TRUE(first);
    // The nib's chip size.
    EXPECT_EQ(first->frame().size, (graphics::Size{135, 60}));
    EXPECT_EQ(first->categoryLabel()->text(), search->categories()->front().name);
    const auto colour = first->categoryContainer()->backgroundColor();
    ASSERT_TRUE(colour);
    // The container's colour must be one of the palette entries, as paletteColor converts them.
    EXPECT_TRUE(std::any_of(varnelo::backgroundPalette.begin(), varnelo::backgroundPalette.end(),
                            [&](auto value) { return varnelo::paletteColor(value) == *colour; }));

    const auto slide = first->layer()->animation("transform");
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->timing.duration, SearchViewController::slideInDuration);
    EXPECT_EQ(slide->timing.spring, (ui::Spring{1.0, 1.0}));
    EXPECT_EQ(slide->timing.options.curve, ui::AnimationCurve::easeOut);
    // The model values are already final, alpha 1 and identity, while the transform animation runs
    // toward them.
    EXPECT_EQ(first->alpha(), 1);
    EXPECT_TRUE(first->transform().isIdentity());
    // One second on the clock lets the slide-in end.
    dispatch::advance(1.0);

    const auto shownAtFirst = search->animatedCells();
    ASSERT_FALSE(shownAtFirst.empty());
    // Scrolling 1200 points away and back, then reloading, gives position 0 a fresh cell.
    driver->scroll(*strip, {1200, 0});
    dispatch::advance(1.0);
    driver->scroll(*strip, {-1200, 0});
    strip->reloadData();
    strip->layoutIfNeeded();
    dispatch::mainloop::drain();
    const auto again = strip->cellForItem(ui::IndexPath::make(0, 0));
    ASSERT_TRUE(again);
    // Position 0 was animated already, so its new cell gets no transform animation, and
    // animatedCells lists each index path once.
    EXPECT_FALSE(again->layer()->animation("transform"));
    EXPECT_EQ(again->alpha(), 1);
    const auto& animated = search->animatedCells();
    for (const auto& path : animated)
        EXPECT_EQ(std::count(animated.begin(), animated.end(), path), 1);
}

TEST_F(SearchRoad, AChipOpensTheCategoryScreenWithItsName) {
    openSearchScreen();
    const auto strip = search->categoryCollectionView();
    strip->layoutIfNeeded();
    dispatch::mainloop::drain();
    const auto chip = strip->cellForItem(ui::IndexPath::make(1, 0));
    ASSERT_TRUE(chip);
    ASSERT_TRUE(driver->tap(*chip)) << driver->dump();
    const auto category = std::dynamic_pointer_cast<CategoryViewController>(topScreen());
    ASSERT_TRUE(category);
    // The second chip, index 1, must open the category of the same index by name and title.
    EXPECT_EQ(category->category(), (*search->categories())[1].name);
    EXPECT_EQ(category->title(), (*search->categories())[1].name);
    EXPECT_FALSE(category->isFavorites());
}

TEST_F(SearchRoad, TheHeartOpensTheFavourites) {
    openSearchScreen();
    // A category chosen earlier stays behind.
    const auto strip = search->categoryCollectionView();
    strip->layoutIfNeeded();
    dispatch::mainloop::drain();
    const auto chip = strip->cellForItem(ui::IndexPath::make(0, 0));
    ASSERT_TRUE(chip);
    ASSERT_TRUE(driver->tap(*chip)) << driver->dump();
    ASSERT_TRUE(std::dynamic_pointer_cast<CategoryViewController>(topScreen()));
    // Popping without animation and draining returns to search while selectedCategory stays set.
    navigation->popViewController(false);
    dispatch::mainloop::drain();
    ASSERT_TRUE(search->selectedCategory());
    ASSERT_TRUE(driver->tap(*search->favoritesButton())) << driver->dump();
    const auto favorites = std::dynamic_pointer_cast<CategoryViewController>(topScreen());
    ASSERT_TRUE(favorites);
    EXPECT_TRUE(favorites->isFavorites());
    EXPECT_EQ(favorites->title(), "Favorites");
    // The favourites screen carries no category even though one was chosen before.
    EXPECT_FALSE(favorites->category());
}

// Waits until every visible grid cell has a player.
bool playersReady(SearchRoad& road, varnelo::PinterestCollectionView& grid) {
    // An empty grid does not count as ready; each visible cell must be a gif cell with a player.
    return road.waitFor([&] {
        const auto cells = grid.visibleCells();
        return !cells.empty() && std::all_of(cells.begin(), cells.end(), [](const auto& cell) {
            const auto gif = std::dynamic_pointer_cast<GifImageCollectionViewCell>(cell);
            return gif && gif->player();
        });
    });
}

std::vector<double> playerRates(varnelo::PinterestCollectionView& grid) {
    std::vector<double> rates;
    for (const auto& cell : grid.visibleCells())
        rates.push_back(
            std::dynamic_pointer_cast<GifImageCollectionViewCell>(cell)->player()->rate());
    return rates;
}

// Pausing sets each rate to 0, so a later rate of 1 shows something played the players again.
void pauseAll(varnelo::PinterestCollectionView& grid) {
    for (const auto& cell : grid.visibleCells())
        std::dynamic_pointer_cast<GifImageCollectionViewCell>(cell)->player()->pause();
}

TEST_F(SearchRoad, PlayersFollowAppearanceAndActivationThroughOneObservation) {
    openSearchScreen();
    const auto grid = search->collectionView();
    ASSERT_TRUE(playersReady(*this, *grid));
    const auto count = grid->visibleCells().size();
    const std::vector<double> playing(count, 1.0);
    const std::vector<double> paused(count, 0.0);
    auto& center = foundation::NotificationCenter::defaultCenter();

    // Three push-and-pop rounds. If an observation outlived a disappearance, observations would
    // pile up. The activation checks below then show that only the current appearance observes.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        openCategoryScreen("funny");
        navigation->popViewController(false);
        dispatch::mainloop::drain();
        ASSERT_TRUE(playersReady(*this, *grid));
    }

    // Appearing plays, and so does each activation while the screen is visible.
    pauseAll(*grid);
    // Rates are read right after post, so observers run within the post.
    center.post(ui::Application::didBecomeActiveNotification);
    EXPECT_EQ(playerRates(*grid), playing);

    // Hidden behind another screen, activation plays nothing: no observation outlived its
    // appearance. Late media deliveries of the grid are let through first.
    openCategoryScreen("funny");
    testsupport::waitUntilSettled();
    pauseAll(*grid);
    center.post(ui::Application::didBecomeActiveNotification);
    EXPECT_EQ(playerRates(*grid), paused);

    navigation->popViewController(false);
    dispatch::mainloop::drain();
    // Appearing again plays every visible player without any activation.
    EXPECT_EQ(playerRates(*grid), playing);
}

} // namespace
