/*
 * Tests for the staggered grid view that shows catalogue items and plays each visible item's
 * preview. The fixture puts the grid on a full-window screen fed by a local catalogue server.
 * Pages of 30 items come from trendingPage(offset) and are passed to setData, which either
 * replaces the data (false) or appends it (true). Tests then drain the main loop, drag the grid,
 * or wait in real time for cells to play, and check fades, the scroll lock, the load-more latch
 * and handler, the cache file each cell plays, detail presentation and item heights. Several tests
 * inject media faults into the server to cover failed or late downloads.
 */
#include "BrowsingSetUp.h"
#include "GridFixture.h"
#include "Varnelo/browse/GifImageCollectionViewCell.h"
#include "Varnelo/browse/PinterestLayout.h"
#include "Varnelo/detail/GifDetailViewController.h"
#include "Varnelo/media/CacheManager.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "support/TestSupport.h"
#include "ui/Device.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using browsetest::GridScreen;
using browsetest::trendingPage;
using varnelo::Content;
using varnelo::GifImageCollectionViewCell;
using varnelo::PinterestCollectionView;

// Precondition: count must not exceed items.size(), or the end iterator runs past the vector.
std::vector<Content> firstItems(const std::vector<Content>& items, size_t count) {
    return {items.begin(), items.begin() + static_cast<std::ptrdiff_t>(count)};
}

// Ids are compared as optionals, so items without an id still line up position by position.
std::vector<std::optional<std::string>> idsOf(const std::vector<Content>& items) {
    std::vector<std::optional<std::string>> ids;
    for (const auto& item : items)
        ids.push_back(item.id);
    return ids;
}

TEST_F(GridScreen, StaysHiddenUntilAFirstPageFadesItIn) {
    EXPECT_EQ(grid->alpha(), 0);
    // Passing no data at all leaves the grid hidden and starts no opacity animation.
    grid->setData(std::nullopt, false);
    EXPECT_EQ(grid->alpha(), 0);
    EXPECT_FALSE(grid->layer()->animation("opacity"));

    const auto items = trendingPage(0);
    // The first real page sets alpha to 1 and adds an opacity animation from 0, so the grid fades
    // in rather than appearing at once.
    grid->setData(items, false);
    EXPECT_EQ(idsOf(grid->data()), idsOf(items));
    EXPECT_EQ(grid->alpha(), 1);
    const auto fade =
        std::dynamic_pointer_cast<ui::BasicAnimation>(grid->layer()->animation("opacity"));
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->fromValue, ui::AnimationValue(0.0));
    EXPECT_DOUBLE_EQ(fade->timing.duration, PinterestCollectionView::gridFadeDuration);

    const auto visible = grid->visibleCells();
    ASSERT_FALSE(visible.empty());
    for (const auto& cell : visible) {
        EXPECT_EQ(cell->alpha(), 1);
        const auto cellFade =
            std::dynamic_pointer_cast<ui::BasicAnimation>(cell->layer()->animation("opacity"));
        ASSERT_TRUE(cellFade);
        EXPECT_EQ(cellFade->fromValue, ui::AnimationValue(0.0));
        EXPECT_DOUBLE_EQ(cellFade->timing.duration, PinterestCollectionView::cellFadeDuration);
    }
}

TEST_F(GridScreen, ScrollingIsOffUntilTheInsertionHasFinished) {
    // Scrolling is turned off by setData and only comes back once queued main-loop work has run,
    // which is when the insertion finishes.
    grid->setData(trendingPage(0), false);
    EXPECT_FALSE(grid->isScrollEnabled());
    dispatch::mainloop::drain();
    EXPECT_TRUE(grid->isScrollEnabled());

    const auto before = grid->visibleCells();
    const auto next = trendingPage(30);
    // Appending page offset 30 to the first 30 items gives 60, with the new page starting at index
    // 30.
    grid->setData(next, true);
    EXPECT_FALSE(grid->isScrollEnabled());
    ASSERT_EQ(grid->data().size(), 60u);
    EXPECT_EQ(grid->data()[30].id, next[0].id);
    // The rows already shown stay where they were, in the same cells.
    EXPECT_EQ(grid->visibleCells(), before);
    dispatch::mainloop::drain();
    EXPECT_TRUE(grid->isScrollEnabled());
    EXPECT_EQ(grid->numberOfItems(0), 60);
}

TEST_F(GridScreen, ReplacingScrollsToTheTopAndShowsOnlyTheNewItems) {
    grid->setData(trendingPage(0), false);
    dispatch::mainloop::drain();
    // Dragging 600 points moves the grid away from the top, so the reset to the top after a
    // replacement can be observed.
    dragUp(600);
    ASSERT_GT(grid->contentOffset().y, 0);

    const auto next = trendingPage(30);
    grid->setData(next, false);
    dispatch::mainloop::drain();
    // Back at the first item's top, inside its padding.
    EXPECT_LE(grid->contentOffset().y, 4.5);
    EXPECT_EQ(idsOf(grid->data()), idsOf(next));
    ASSERT_TRUE(waitForVisibleCellsToPlay());
    for (const auto& path : grid->indexPathsForVisibleItems()) {
        SCOPED_TRACE(path.item);
        // Each visible row must play the cache file of the new item at its index, not a file left
        // over from the replaced page.
        EXPECT_EQ(foundation::Url::parse(playedAddress(path.item))->lastPathComponent(),
                  cachedFileName(next[static_cast<size_t>(path.item)]));
    }
}

TEST_F(GridScreen, AGridNotYetLaidOutTakesPagesToo) {
    // Built with a frame but never placed in a window, so these calls run before any layout pass
    // has happened.
    auto offScreen = PinterestCollectionView::make(graphics::Rect::make(0, 0, 390, 844),
                                                   varnelo::PinterestLayout::make());
    const auto first = trendingPage(0);
    const auto second = trendingPage(30);
    offScreen->setData(first, false);
    offScreen->setData(second, true);
    // Replace, append, then replace again: only the last replacement's items are kept.
    offScreen->setData(first, false);
    dispatch::mainloop::drain();
    EXPECT_EQ(idsOf(offScreen->data()), idsOf(first));
    offScreen->layoutIfNeeded();
    EXPECT_FALSE(offScreen->visibleCells().empty());
}

TEST_F(GridScreen, ReplacingWithNothingEmptiesTheGridAndReleasesTheLatch) {
    grid->setData(trendingPage(0), false);
    dispatch::mainloop::drain();
    // A page asked for and not answered yet.
    ASSERT_TRUE(scrollUntilShown(15));
    ASSERT_TRUE(grid->isFetchingData());
    // Alpha is lowered on purpose so that restoring it to 1 can be seen.
    grid->setAlpha(0.3);

    // An empty (not absent) list clears the items, releases the fetching latch, re-enables
    // scrolling and makes the grid fully visible.
    grid->setData(std::vector<Content>{}, false);
    EXPECT_TRUE(grid->data().empty());
    EXPECT_FALSE(grid->isFetchingData());
    EXPECT_TRUE(grid->isScrollEnabled());
    EXPECT_EQ(grid->alpha(), 1);
    dispatch::mainloop::drain();
    EXPECT_TRUE(grid->visibleCells().empty());
}

TEST_F(GridScreen, AsksForMoreOnceAtTheRowFifteenBeforeTheEnd) {
    int asked = 0;
    grid->loadMoreDataHandler = [&] { ++asked; };
    grid->setData(trendingPage(0), false);
    dispatch::mainloop::drain();
    EXPECT_EQ(asked, 0);

    // With 30 items the request fires at row 30 - 15 = 15.
    ASSERT_TRUE(scrollUntilShown(15));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(grid->isFetchingData());
    // Back up and down again while the page is loading: no second call.
    dragUp(-1200);
    ASSERT_TRUE(scrollUntilShown(15));
    EXPECT_EQ(asked, 1);

    // The appended page keeps the latch set until the main loop drains; with 60 items the next
    // request fires at row 60 - 15 = 45.
    grid->setData(trendingPage(30), true);
    EXPECT_TRUE(grid->isFetchingData());
    dispatch::mainloop::drain();
    EXPECT_FALSE(grid->isFetchingData());
    ASSERT_TRUE(scrollUntilShown(45));
    EXPECT_EQ(asked, 2);
}

TEST_F(GridScreen, ShortListsAskAsTheCountSays) {
    struct Case {
        size_t items;
        int asked;
    };
    // Counts follow from asking at row count - 15: 14 items give row -1, so no request; 15 give
    // row 0 and 20 give row 5, both on the first screen, so one request each.
    const Case cases[] = {{14, 0}, {15, 1}, {20, 1}};
    const auto items = trendingPage(0);
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.items);
        int asked = 0;
        // A fresh counter and handler are set each round, so one case's request is not counted in
        // the next.
        grid->loadMoreDataHandler = [&] { ++asked; };
        grid->setData(firstItems(items, testCase.items), false);
        grid->layoutIfNeeded();
        // The rows these lists ask at are on the first screen: no scrolling needed.
        EXPECT_EQ(asked, testCase.asked);
        EXPECT_EQ(grid->isFetchingData(), testCase.asked > 0);
        // Draining between cases lets the previous insertion finish before the next replacement.
        dispatch::mainloop::drain();
    }
}

TEST_F(GridScreen, TheLatchIsSetEvenWithoutAHandler) {
    // With 15 items the trigger row is 0, so the first layout sets the latch even though no
    // handler was set.
    grid->setData(firstItems(trendingPage(0), 15), false);
    grid->layoutIfNeeded();
    EXPECT_TRUE(grid->isFetchingData());
}

TEST_F(GridScreen, CellsPlayTheirCachedFile) {
    const auto items = trendingPage(0);
    grid->setData(items, false);
    ASSERT_TRUE(waitForVisibleCellsToPlay());
    // Played addresses must be file URLs in the cache's main directory, named by cachedFileName
    // for the item at that row.
    const auto caches = varnelo::CacheManager::shared().mainDirectoryUrl().path();
    for (const auto& path : grid->indexPathsForVisibleItems()) {
        SCOPED_TRACE(path.item);
        const auto played = foundation::Url::parse(playedAddress(path.item));
        ASSERT_TRUE(played);
        EXPECT_TRUE(played->isFileUrl());
        EXPECT_EQ(std::filesystem::path(played->path()),
                  std::filesystem::path(caches) / cachedFileName(items[size_t(path.item)]));
    }

    const auto cell = std::dynamic_pointer_cast<GifImageCollectionViewCell>(
        grid->cellForItem(ui::IndexPath::make(0, 0)));
    // The player layer appears asynchronously, so the loop runs until it exists before its place
    // in the view tree is checked.
    ASSERT_TRUE(dispatch::mainloop::runUntil([&] { return cell->avLayer() != nullptr; }));
    EXPECT_EQ(cell->avLayer()->superlayer(), cell->playerContainer()->layer());
    EXPECT_EQ(cell->playerContainer()->backgroundColor(), graphics::Color::clear());
}

TEST_F(GridScreen, CellsStreamTheRemoteFileWhenTheDownloadFails) {
    const auto items = firstItems(trendingPage(0), 4);
    // Every media request fails, the players' streams too: only what they play is checked.
    server.failNext(1000, catalogue::Fault::httpStatus(500, catalogue::Fault::Target::media));
    grid->setData(items, false);
    ASSERT_TRUE(waitForVisibleCellsToPlay());
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(playedAddress(row), *items[size_t(row)].images->fixedWidth->mp4);
    }
}

TEST_F(GridScreen, ItemsWithoutAPreviewStartNoVideo) {
    auto items = firstItems(trendingPage(0), 3);
    // Three ways to lack a usable preview: no images at all, no mp4 address, and a local file
    // address instead of a remote one; none may start playing.
    items[0].images.reset();
    items[1].images->fixedWidth->mp4.reset();
    items[2].images->fixedWidth->mp4 = "file:///etc/passwd";
    grid->setData(items, false);
    testsupport::waitUntilSettled();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(playedAddress(row), "");
    }
}

TEST_F(GridScreen, AReusedCellNeverShowsTheItemItLetGoOf) {
    const auto items = trendingPage(0);
    // The first item's download comes late; by then its cell shows another item.
    server.failNext(1, catalogue::Fault::delay(1.0, catalogue::Fault::Target::media));
    grid->setData(firstItems(items, 1), false);
    const auto cell = grid->cellForItem(ui::IndexPath::make(0, 0));
    grid->setData(std::vector<Content>{items[5]}, false);
    // Replacing the only item with items[5] must reuse the same cell for row 0, or the test would
    // not cover reuse.
    ASSERT_EQ(grid->cellForItem(ui::IndexPath::make(0, 0)), cell) << "the cell was not reused";

    ASSERT_TRUE(dispatch::mainloop::runUntil([&] { return !playedAddress(0).empty(); }));
    const auto late =
        std::filesystem::path(varnelo::CacheManager::shared().mainDirectoryUrl().path()) /
        cachedFileName(items[0]);
    // The late file for the first item must really land in the cache before the check, so that it
    // had a chance to be shown.
    ASSERT_TRUE(dispatch::mainloop::runUntil([&] { return std::filesystem::exists(late); }));
    testsupport::waitUntilSettled();
    EXPECT_EQ(foundation::Url::parse(playedAddress(0))->lastPathComponent(),
              cachedFileName(items[5]));
}

TEST_F(GridScreen, TappingACellPresentsTheDetailOverItWithACopyOfTheItem) {
    const auto items = trendingPage(0);
    grid->setData(items, false);
    dispatch::mainloop::drain();
    int updates = 0;
    // The handler is set after the page is drained, so only calls from the detail screen's
    // favourite button are counted.
    grid->requestUpdateHandler = [&] { ++updates; };
    SCOPED_TRACE(driver->dump());

    const auto cell = grid->cellForItem(ui::IndexPath::make(3, 0));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(driver->tap(*cell));
    const auto detail = std::dynamic_pointer_cast<varnelo::GifDetailViewController>(
        screen->presentedViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->modalPresentationStyle, ui::ModalPresentationStyle::overFullScreen);
    EXPECT_EQ(detail->storyboardIdentifier(), "GifDetailViewController");
    ASSERT_TRUE(detail->gif());
    EXPECT_EQ(*detail->gif(), items[3]);
    // Changing the grid's data after presentation must not change the detail's item, so the detail
    // holds its own copy.
    auto changed = items;
    changed[3].title = "changed afterwards";
    grid->setData(changed, false);
    EXPECT_EQ(detail->gif()->title, items[3].title);

    ASSERT_TRUE(detail->favoriteButtonHandler);
    // Each press of the favourite button reaches the grid's update handler once: two presses, two
    // updates.
    detail->favoriteButtonHandler();
    detail->favoriteButtonHandler();
    EXPECT_EQ(updates, 2);

    // Once the grid is removed and released, pressing favourite again must no longer reach the
    // grid's handler.
    grid->removeFromSuperview();
    grid.reset();
    detail->favoriteButtonHandler();
    EXPECT_EQ(updates, 2);
}

TEST_F(GridScreen, OffersTheScrollOffsetOnEveryStep) {
    std::vector<graphics::Point> offsets;
    grid->scrollInsetsHandler = [&](graphics::Point offset) { offsets.push_back(offset); };
    grid->setData(trendingPage(0), false);
    dispatch::mainloop::drain();
    // Offsets reported while the first page was inserted are dropped, so only the drag's reports
    // are checked.
    offsets.clear();
    dragUp(400);
    ASSERT_FALSE(offsets.empty());
    EXPECT_EQ(offsets.back(), grid->contentOffset());
    EXPECT_GT(offsets.back().y, 0);
}

TEST_F(GridScreen, ItemHeightsComeFromTheOriginalRendition) {
    struct Case {
        const char* name;
        std::optional<std::string> originalHeight;
        bool hasOriginal;
        ui::UserInterfaceIdiom idiom;
        double height;
    };
    // Each height is the original height times a factor per device (200 gives 230 on phone, 200 ×
    // 2.5 = 500 on pad). An absent original or height, values above 100000, non-finite or negative
    // values give 120. Text with no leading number gives 0, while a leading number with trailing
    // text is parsed (12.5 × 2.5 = 31.25).
    const Case cases[] = {
        {"phone", "200", true, ui::UserInterfaceIdiom::phone, 230.0},
        {"pad", "200", true, ui::UserInterfaceIdiom::pad, 500.0},
        {"no original", std::nullopt, false, ui::UserInterfaceIdiom::phone, 120.0},
        {"no height", std::nullopt, true, ui::UserInterfaceIdiom::phone, 120.0},
        {"not a number", "tall", true, ui::UserInterfaceIdiom::phone, 0.0},
        {"leading number", " 12.5px", true, ui::UserInterfaceIdiom::pad, 31.25},
        {"exponent", "1e2", true, ui::UserInterfaceIdiom::pad, 250.0},
        {"largest", "100000", true, ui::UserInterfaceIdiom::phone, 115000.0},
        {"too large", "100001", true, ui::UserInterfaceIdiom::phone, 120.0},
        {"beyond float", "1e39", true, ui::UserInterfaceIdiom::phone, 120.0},
        {"infinite", "inf", true, ui::UserInterfaceIdiom::phone, 120.0},
        {"negative", "-5", true, ui::UserInterfaceIdiom::pad, 120.0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Content item;
        item.images.emplace();
        if (testCase.hasOriginal) {
            item.images->original.emplace();
            item.images->original->height = testCase.originalHeight;
        }
        grid->setData(std::vector<Content>{item}, false);
        // The idiom is set after setData, so the height is worked out when asked, not when the
        // data is stored.
        ui::Device::current().setUserInterfaceIdiom(testCase.idiom);
        EXPECT_DOUBLE_EQ(grid->heightForItem(ui::IndexPath::make(0, 0)), testCase.height);
    }
    // Restores the shared device's idiom so later tests do not inherit the last case's pad or
    // phone setting.
    ui::Device::current().reset();
}

TEST_F(GridScreen, AnEndlessHeightLeavesTheGridFinite) {
    auto items = firstItems(trendingPage(0), 4);
    // 1e39 is above the 100000 bound, so this item falls back to the default height and the
    // content height stays finite.
    items[1].images->original->height = "1e39";
    grid->setData(items, false);
    grid->layoutIfNeeded();
    const double height = grid->contentSize().height;
    EXPECT_TRUE(std::isfinite(height)) << height;
    EXPECT_LT(height, 10000);
}

TEST_F(GridScreen, AnswersAFlowLayoutWithItsInsetsAndHeaderSize) {
    auto& layout = *grid->collectionViewLayout();
    // The grid also answers flow-layout questions: 50 points above the section, 8 on each side,
    // and a full-width header 250 points tall.
    EXPECT_EQ(grid->insetForSectionAt(*grid, layout, 0),
              (graphics::EdgeInsets{.top = 50, .left = 8, .bottom = 0, .right = 8}));
    EXPECT_EQ(grid->referenceSizeForHeaderInSection(*grid, layout, 0),
              (graphics::Size{grid->frame().size.width, 250}));
    EXPECT_EQ(grid->decelerationRate(), ui::ScrollView::normalDecelerationRate);
}

} // namespace
