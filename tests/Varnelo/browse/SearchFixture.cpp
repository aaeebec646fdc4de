/*
 * Implements SearchRoad. SetUp prepares browsing against the catalogue server with the search
 * scenes. openSearchScreen and openCategoryScreen take screens from the "Main" storyboard and
 * share one navigation controller and window. The other helpers advance the main clock or run the
 * main loop until a condition holds, bounded by testsupport::hangCeiling through waitFor. TearDown
 * drops the screens, waits for queued work and only then stops the server. idsOf reduces items to
 * their ids so feeds compare by identity.
 */
#include "SearchFixture.h"

#include "BrowsingSetUp.h"
#include "Varnelo/browse/SearchScenes.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "support/TestSupport.h"
#include "support/UiSupport.h"
#include "ui/Storyboard.h"

#include <algorithm>

namespace browsetest {

using varnelo::Content;

// Keeps order and duplicates; an empty list gives an empty vector.
std::vector<std::optional<std::string>> idsOf(const std::vector<Content>& items) {
    std::vector<std::optional<std::string>> ids;
    for (const auto& item : items)
        ids.push_back(item.id);
    return ids;
}

void SearchRoad::SetUp() {
    // Hands the server, the service-URL slot and the search-scene registration to the shared
    // browsing set-up.
    prepareBrowsing(server, serviceUrl, varnelo::registerSearchScenes);
}

void SearchRoad::TearDown() {
    window.reset();
    navigation.reset();
    search.reset();
    // Media lookups and late answers of screens the test no longer looks at may still be under
    // way on the global queues; they must be done before the process tears its shared
    // instances down.
    testsupport::waitUntilSettled();
    // Stopped after the wait, so the work that settles still runs while the server is up.
    server.stop();
}

void SearchRoad::openSearchScreen() {
    search = std::dynamic_pointer_cast<varnelo::SearchViewController>(
        ui::Storyboard::named("Main")->instantiateViewController("SearchViewController"));
    ASSERT_TRUE(search);
    navigation = ui::NavigationController::make(search);
    window = testsupport::showInNewWindow(navigation);
    driver.emplace(window);
    // Waits for three loads: a non-empty first page, the categories and the trending terms. On
    // timeout the failure prints the driver's dump of the window.
    ASSERT_TRUE(waitFor([this] {
        auto grid = search->collectionView();
        return grid && !grid->data().empty() && search->categories() &&
               !search->trendingTerms().empty();
    })) << driver->dump();
    // Lays the grid out so its cells exist before a test reads them.
    search->collectionView()->layoutIfNeeded();
}

std::shared_ptr<varnelo::CategoryViewController>
SearchRoad::openCategoryScreen(std::optional<std::string> category, bool isFavorites) {
    auto screen = std::dynamic_pointer_cast<varnelo::CategoryViewController>(
        ui::Storyboard::named("Main")->instantiateViewController("CategoryViewController"));
    screen->setCategory(category);
    screen->setIsFavorites(isFavorites);
    // The favourites screen is titled "Favorites"; otherwise the category is the title, and a
    // missing category gives no title.
    screen->setTitle(isFavorites ? std::optional<std::string>("Favorites") : category);
    // Without an open search screen, the category screen becomes the root of a new navigation
    // controller and window. Otherwise it is pushed without animation and the loop is drained so
    // its appearance has run.
    if (!navigation) {
        navigation = ui::NavigationController::make(screen);
        window = testsupport::showInNewWindow(navigation);
        driver.emplace(window);
    } else {
        navigation->push(screen, false);
        dispatch::mainloop::drain();
    }
    return screen;
}

std::shared_ptr<ui::ViewController> SearchRoad::topScreen() {
    // Advancing one transition duration finishes a push or pop that is under way before the top is
    // read.
    dispatch::advance(ui::ViewController::transitionDuration);
    return navigation->topViewController();
}

bool SearchRoad::waitFor(const std::function<bool()>& predicate) {
    return dispatch::mainloop::runUntil(predicate, testsupport::hangCeiling);
}

bool SearchRoad::scrollUntilMoreThan(varnelo::PinterestCollectionView& grid, size_t count) {
    // At most 200 drags, each moving 300 points upward, from 150 below the grid's centre to 150
    // above it. The loop ends as soon as the data holds more than count items.
    for (int step = 0; step < 200 && grid.data().size() <= count; ++step) {
        const auto centre = grid.convertToWindow(grid.bounds().center());
        driver->drag({centre.x, centre.y + 150}, {centre.x, centre.y - 150}, 4);
        grid.layoutIfNeeded();
        // Once a fetch has begun, waits for the page. A timeout ends the loop, and the result then
        // says whether count was passed.
        if (grid.isFetchingData() && !waitFor([&] { return grid.data().size() > count; }))
            break;
    }
    return grid.data().size() > count;
}

void SearchRoad::beginEditing() {
    const auto field = search->searchController()->searchBar()->searchTextField();
    ASSERT_TRUE(driver->tap(*field)) << driver->dump();
}

std::shared_ptr<varnelo::SearchSuggestionsViewController> SearchRoad::embeddedSuggestions() {
    // The first child that is a suggestions controller, or null when none is embedded.
    for (const auto& child : search->children()) {
        if (auto suggestions =
                std::dynamic_pointer_cast<varnelo::SearchSuggestionsViewController>(child))
            return suggestions;
    }
    return nullptr;
}

} // namespace browsetest
