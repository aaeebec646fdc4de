/*
 * Tests the search-results and favourites screen through the SearchRoad fixture. They cover a
 * first search page followed by trending pages appended on scroll, failed and empty answers,
 * blocked search text and blocked items, the "No Results" label, favourites read from local
 * storage, and whether the label and title render as light text. Some tests let the screen fetch
 * from the test server and wait on the main loop. Others call gifsDidLoad directly with a crafted
 * page, error and query. Before each case the shared favourites store is emptied, so results never
 * depend on an earlier case.
 */
#include "BrowsingSetUp.h"
#include "SearchFixture.h"
#include "Varnelo/detail/GifDetailViewController.h"
#include "Varnelo/store/LocalDataManager.h"
#include "Varnelo/store/LocalGif.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "render/Canvas.h"
#include "render/Renderer.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

namespace {

using browsetest::idsOf;
using browsetest::searchPage;
using browsetest::SearchRoad;
using browsetest::trendingPage;
using varnelo::CategoryViewController;
using varnelo::Content;
using varnelo::GifContent;

// Counts the "No Results" labels among the screen view's direct subviews; a count is needed
// because each showNoResultsLabel call adds a new label rather than reusing one.
int noResultsLabels(CategoryViewController& screen) {
    int count = 0;
    for (const auto& view : screen.view()->subviews()) {
        const auto label = std::dynamic_pointer_cast<ui::Label>(view);
        if (label && label->text() == "No Results")
            ++count;
    }
    return count;
}

// The pixels inside the view's window rectangle that read as light text on the black screen.
int lightPixelsOver(const render::Canvas& canvas, const ui::View& view) {
    // Converting to nullptr gives the rectangle in window coordinates, which match canvas pixels
    // because the canvas is sized to the window bounds and drawn at scale 1.
    const auto rect = view.convert(view.bounds(), nullptr);
    int light = 0;
    for (int y = static_cast<int>(rect.minY()); y < static_cast<int>(rect.maxY()); ++y) {
        for (int x = static_cast<int>(rect.minX()); x < static_cast<int>(rect.maxX()); ++x) {
            const auto color = canvas.pixel(x, y);
            // The smallest channel must exceed 0.8, so every channel has to be bright: (0.9, 0.9,
            // 0.7) is not counted. The comparison adds 0 or 1.
            light += std::min({color.r, color.g, color.b}) > 0.8;
        }
    }
    return light;
}

// True only when the grid ends at full opacity and an opacity animation with exactly the screen's
// fade delay and duration is attached.
bool fadesBackIn(varnelo::PinterestCollectionView& grid) {
    const auto fade = grid.layer()->animation("opacity");
    return grid.alpha() == 1 && fade &&
           fade->timing.delay == CategoryViewController::gridFadeDelay &&
           fade->timing.duration == CategoryViewController::gridFadeDuration;
}

// Sets only id, title and slug, which is all the blocked-word filter reads.
Content item(std::string id, std::optional<std::string> title, std::optional<std::string> slug) {
    Content content;
    content.id = std::move(id);
    content.title = std::move(title);
    content.slug = std::move(slug);
    return content;
}

class CategoryScreen : public SearchRoad {
protected:
    // The favourites file serves the whole program: each case starts with none stored.
    void SetUp() override {
        SearchRoad::SetUp();
        // Stops when the base SetUp failed fatally, so storage it could not prepare is left alone.
        if (HasFatalFailure())
            return;
        // Deleting everything getObjects returns empties the favourites store.
        ASSERT_TRUE(varnelo::LocalDataManager::deleteObjects(
            varnelo::LocalDataManager::getObjects<varnelo::LocalGif>()));
    }

    // Opens a search-results screen and waits for its first page.
    void openResults(const std::string& text) {
        screen = openCategoryScreen(text);
        grid = screen->collectionView();
        // Either outcome of the first page ends the wait: items in the grid or a No Results label.
        // The layout that follows places cells so that later drags can scroll.
        ASSERT_TRUE(waitFor([&] { return !grid->data().empty() || noResultsLabels(*screen) > 0; }));
        grid->layoutIfNeeded();
    }
    // Scrolls until the grid asks for a further page.
    bool scrollUntilFetching() {
        // Each step drags up 300 points, for at most 200 steps, and stops as soon as the grid
        // starts a fetch; the result says whether a fetch is under way.
        for (int step = 0; step < 200 && !grid->isFetchingData(); ++step) {
            const auto centre = grid->convertToWindow(grid->bounds().center());
            driver->drag({centre.x, centre.y + 150}, {centre.x, centre.y - 150}, 4);
            grid->layoutIfNeeded();
        }
        return grid->isFetchingData();
    }

    std::shared_ptr<CategoryViewController> screen;
    std::shared_ptr<varnelo::PinterestCollectionView> grid;
};

TEST_F(CategoryScreen, SearchesFirstThenAppendsTrendingPages) {
    openResults("funny");
    const auto results = searchPage("funny");
    ASSERT_FALSE(results.empty());
    EXPECT_LE(results.size(), 85u);
    EXPECT_EQ(idsOf(grid->data()), idsOf(results));
    EXPECT_FALSE(screen->loadingSpinner()->isAnimating());

    // The grid holds more items than the first page only once a second page has been appended.
    ASSERT_TRUE(scrollUntilMoreThan(*grid, results.size()));
    // The second page is the trending page at offset 30, not more search results, and it is
    // appended after the search results in order.
    EXPECT_EQ(screen->currentOffset(), 30);
    auto expected = results;
    const auto trending = trendingPage(30);
    expected.insert(expected.end(), trending.begin(), trending.end());
    EXPECT_EQ(idsOf(grid->data()), idsOf(expected));
    EXPECT_EQ(noResultsLabels(*screen), 0);
}

TEST_F(CategoryScreen, AFailedFirstPageShowsNoResultsAndStaysHidden) {
    // Only the next single request fails, with HTTP status 500, and that request is the first
    // page.
    server.failNext(1, catalogue::Fault::httpStatus(500));
    screen = openCategoryScreen("funny");
    grid = screen->collectionView();
    ASSERT_TRUE(waitFor([&] { return noResultsLabels(*screen) == 1; }));
    // After a failed first page the grid stays at alpha 0: it is never faded in.
    EXPECT_EQ(grid->alpha(), 0);
    EXPECT_TRUE(grid->data().empty());
    EXPECT_FALSE(screen->loadingSpinner()->isAnimating());
}

// The items still shown and never hidden, not even for a moment, and no label.
void expectUntouched(CategoryViewController& screen, varnelo::PinterestCollectionView& grid,
                     const std::vector<std::optional<std::string>>& shown) {
    EXPECT_EQ(noResultsLabels(screen), 0);
    EXPECT_EQ(idsOf(grid.data()), shown);
    EXPECT_EQ(grid.alpha(), 1);
    const auto fade =
        std::dynamic_pointer_cast<ui::BasicAnimation>(grid.layer()->animation("opacity"));
    // The starting value is checked only when an opacity animation with a fromValue exists;
    // starting from 1 means the grid was not dimmed first.
    if (fade && fade->fromValue) {
        EXPECT_EQ(*fade->fromValue, ui::AnimationValue(1.0));
    }
}

TEST_F(CategoryScreen, AFailedLaterPageFromTheServiceKeepsTheItemsShown) {
    openResults("funny");
    const auto shown = idsOf(grid->data());
    // Moves time past the first fade-in so its opacity animation cannot pass for a hide.
    dispatch::advance(CategoryViewController::gridFadeDelay + 1);
    server.failNext(1, catalogue::Fault::httpStatus(500));
    // Every answer stops the spinner: started again, its stop marks the failed answer.
    const auto spinner = screen->loadingSpinner();
    spinner->startAnimating();
    // Scrolling until a fetch starts sends the later-page request, and that request is the one
    // that failNext makes fail.
    ASSERT_TRUE(scrollUntilFetching());
    ASSERT_TRUE(waitFor([&] { return !spinner->isAnimating(); }));
    expectUntouched(*screen, *grid, shown);
    // The offset reads 30 even though the later page failed.
    EXPECT_EQ(screen->currentOffset(), 30);
}

TEST_F(CategoryScreen, ALaterPageThatAddsNothingLeavesTheGridAsItIs) {
    GifContent empty;
    empty.data.emplace();
    GifContent blockedItems;
    blockedItems.data = std::vector<Content>{item("x", "virus", "virus")};
    GifContent funnyItems;
    funnyItems.data = std::vector<Content>{item("x", "funny", "funny")};
    // Every case is fed as a later page, and none of them may change the grid, hide it or add a
    // label.
    const struct {
        const char* name;
        std::optional<GifContent> page;
        std::optional<foundation::Error> error;
        std::optional<std::string> query;
    } cases[] = {
        {"error", std::nullopt, foundation::Error{"test", 1, "failed"}, "funny"},
        {"error beside a page", funnyItems, foundation::Error{"test", 1, "failed"}, "funny"},
        {"no page", std::nullopt, std::nullopt, "funny"},
        {"empty list", empty, std::nullopt, "funny"},
        {"only blocked items", blockedItems, std::nullopt, "funny"},
        {"blocked search text", funnyItems, std::nullopt, "covid news"},
    };
    openResults("funny");
    const auto shown = idsOf(grid->data());
    dispatch::advance(CategoryViewController::gridFadeDelay + 1);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Passes true as the last argument, unlike the first-page calls below, which pass false.
        screen->gifsDidLoad(test.page, test.error, test.query, true);
        expectUntouched(*screen, *grid, shown);
        // Moving time on after each case lets any animation it started end before the next case.
        dispatch::advance(CategoryViewController::gridFadeDelay + 1);
    }
}

TEST_F(CategoryScreen, AnEmptyFirstPageShowsNoResultsAndAnEmptyGrid) {
    screen = openCategoryScreen(std::nullopt);
    grid = screen->collectionView();
    GifContent empty;
    empty.data.emplace();
    // A present but empty list as a first page shows one label and still fades the grid back in.
    screen->gifsDidLoad(empty, std::nullopt, "funny", false);
    EXPECT_EQ(noResultsLabels(*screen), 1);
    EXPECT_TRUE(grid->data().empty());
    EXPECT_TRUE(fadesBackIn(*grid));
}

TEST_F(CategoryScreen, ABlockedSearchTextShowsNoResults) {
    // Blocked-text matching ignores case: "COVID news" here and "covid news" above are both
    // refused.
    openResults("COVID news");
    EXPECT_EQ(noResultsLabels(*screen), 1);
    EXPECT_TRUE(grid->data().empty());

    // Also when the service does answer with items.
    GifContent page;
    page.data = std::vector<Content>{item("1", "funny", "funny")};
    screen->gifsDidLoad(page, std::nullopt, "COVID news", false);
    // A second answer adds a second label instead of reusing the first one.
    EXPECT_EQ(noResultsLabels(*screen), 2);
    EXPECT_TRUE(grid->data().empty());
}

TEST_F(CategoryScreen, DropsItemsWhoseTitleAndSlugBothCarryABlockedWord) {
    // Without a text nothing is searched, so only the page below reaches the screen.
    screen = openCategoryScreen(std::nullopt);
    grid = screen->collectionView();
    struct Case {
        Content item;
        bool kept;
    };
    // An item is dropped only when both its title and its slug hold a blocked word, in any case or
    // word form. A missing title and slug keeps the item.
    const Case cases[] = {
        {item("title only", "Covid dance", "dance-cats"), true},
        {item("slug only", "dance", "covid-dance"), true},
        {item("both", "Virus cats", "virus-cats"), false},
        {item("both, other words", "CORONA time", "the-covid19-song"), false},
        {item("neither", std::nullopt, std::nullopt), true},
        {item("clean", "funny", "funny"), true},
    };
    GifContent page;
    page.data.emplace();
    std::vector<std::optional<std::string>> kept;
    // Items are pushed in order, so the kept ids follow the page order.
    for (const auto& c : cases) {
        page.data->push_back(c.item);
        if (c.kept)
            kept.push_back(c.item.id);
    }
    screen->gifsDidLoad(page, std::nullopt, "funny", false);
    EXPECT_EQ(idsOf(grid->data()), kept);
    EXPECT_EQ(noResultsLabels(*screen), 0);
}

TEST_F(CategoryScreen, EveryCallAddsAnotherNoResultsLabel) {
    screen = openCategoryScreen(std::nullopt);
    screen->showNoResultsLabel();
    screen->showNoResultsLabel();
    ASSERT_EQ(noResultsLabels(*screen), 2);
    const auto& views = screen->view()->subviews();
    const auto last = std::dynamic_pointer_cast<ui::Label>(views.back());
    const auto before = std::dynamic_pointer_cast<ui::Label>(views[views.size() - 2]);
    // Repeated labels sit in the same 290×70 frame, centred horizontally at y 100, with unlimited
    // lines and centred text.
    EXPECT_EQ(last->frame(), before->frame());
    EXPECT_EQ(last->frame().size, (graphics::Size{290, 70}));
    EXPECT_EQ(last->center(), (graphics::Point{screen->view()->center().x, 100}));
    EXPECT_EQ(last->numberOfLines(), 0);
    EXPECT_EQ(last->textAlignment, ui::TextAlignment::center);
}

// Builds a stored favourite from a content item. The storedAt value becomes the import time that
// orders the favourites list. The source must carry images and fixedWidth, because both are
// dereferenced without checks.
varnelo::LocalGif favorite(const Content& source, std::string storedAt) {
    varnelo::LocalGif gif;
    gif.id = source.id.value_or("");
    gif.title = source.title.value_or("");
    gif.type = "gif";
    gif.width = "200";
    gif.height = "200";
    gif.collectionHeight = "200";
    gif.mp4FixedWidth = source.images->fixedWidth->mp4.value_or("");
    gif.importDatetime = std::move(storedAt);
    return gif;
}

TEST_F(CategoryScreen, ListsFavouritesNewestFirstAndReloadsAfterAToggle) {
    const auto items = trendingPage(0);
    ASSERT_GE(items.size(), 3u);
    const auto morning = favorite(items[0], "2026-12-13T10:00:00.000Z");
    const auto noon = favorite(items[1], "2026-12-13T11:00:00.000Z");
    ASSERT_TRUE(varnelo::LocalDataManager::save(std::vector{morning, noon}, true));

    // The second argument opens the favourites list instead of running a search.
    screen = openCategoryScreen(std::nullopt, true);
    grid = screen->collectionView();
    ASSERT_TRUE(waitFor([&] { return grid->data().size() == 2; }));
    // The newest import time comes first, so noon is listed before morning.
    EXPECT_EQ(idsOf(grid->data()), (std::vector<std::optional<std::string>>{noon.id, morning.id}));
    EXPECT_FALSE(screen->loadingSpinner()->isAnimating());
    EXPECT_EQ(noResultsLabels(*screen), 0);

    grid->presentDetail(ui::IndexPath::make(1, 0));
    // Advancing by the transition duration finishes the presentation, so the detail screen is the
    // one presented.
    dispatch::advance(ui::ViewController::transitionDuration);
    auto detail = std::dynamic_pointer_cast<varnelo::GifDetailViewController>(
        navigation->presentedViewController());
    ASSERT_TRUE(detail);
    ASSERT_TRUE(detail->favoriteButtonHandler);

    // What the detail screen does on a toggle: store or delete, then call the handler.
    const auto evening = favorite(items[2], "2026-12-13T18:00:00.000Z");
    // Storing first and then calling the handler follows what the detail screen does. Draining
    // runs the reload it queues on the main loop.
    ASSERT_TRUE(varnelo::LocalDataManager::save(std::vector{evening}, true));
    detail->favoriteButtonHandler();
    dispatch::mainloop::drain();
    EXPECT_EQ(idsOf(grid->data()),
              (std::vector<std::optional<std::string>>{evening.id, noon.id, morning.id}));

    // Deleting a favourite and calling the handler again removes it from the list and keeps the
    // rest in order.
    ASSERT_TRUE(varnelo::LocalDataManager::deleteObjects(std::vector{noon}));
    detail->favoriteButtonHandler();
    dispatch::mainloop::drain();
    EXPECT_EQ(idsOf(grid->data()),
              (std::vector<std::optional<std::string>>{evening.id, morning.id}));
}

TEST_F(CategoryScreen, NoFavouritesLeaveAnEmptyGrid) {
    screen = openCategoryScreen(std::nullopt, true);
    grid = screen->collectionView();
    // The spinner stopping marks the end of the favourites load.
    ASSERT_TRUE(waitFor([&] { return !screen->loadingSpinner()->isAnimating(); }));
    EXPECT_TRUE(grid->data().empty());
    EXPECT_EQ(noResultsLabels(*screen), 0);
}

TEST_F(CategoryScreen, SearchResultsIgnoreFavouriteChanges) {
    openResults("funny");
    const auto shown = idsOf(grid->data());
    ASSERT_TRUE(varnelo::LocalDataManager::save(
        std::vector{favorite(grid->data().front(), "2026-12-13T10:00:00.000Z")}, true));
    // Even after a forced update and a drained main loop, the search grid does not pick up the
    // newly saved favourite.
    grid->requestUpdate();
    dispatch::mainloop::drain();
    EXPECT_EQ(idsOf(grid->data()), shown);
}

TEST_F(CategoryScreen, NoResultsAndTheTitleReadOnTheBlackScreen) {
    openResults("COVID news");
    ASSERT_EQ(noResultsLabels(*screen), 1);
    std::shared_ptr<ui::Label> label;
    for (const auto& view : screen->view()->subviews()) {
        auto found = std::dynamic_pointer_cast<ui::Label>(view);
        if (found && found->text() == CategoryViewController::noResultsText)
            label = found;
    }
    ASSERT_TRUE(label);
    // Laying out first gives the label and the navigation bar their frames before rendering.
    window->layoutIfNeeded();
    const auto bounds = window->bounds();
    render::Canvas canvas(static_cast<int>(bounds.width()), static_cast<int>(bounds.height()));
    render::Renderer renderer;
    renderer.draw(*window, canvas, 1);
    // More than 20 light pixels over each view shows that its text renders light on the black
    // screen.
    EXPECT_GT(lightPixelsOver(canvas, *label), 20);
    EXPECT_GT(lightPixelsOver(canvas, *navigation->navigationBar()), 20);
}

} // namespace
