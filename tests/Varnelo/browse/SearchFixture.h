#pragma once

#include "Varnelo/browse/CategoryViewController.h"
#include "Varnelo/browse/SearchSuggestionsViewController.h"
#include "Varnelo/browse/SearchViewController.h"
#include "Varnelo/service/GifContent.h"
#include "catalogue/Server.h"
#include "support/TestSupport.h"
#include "ui/InputDriver.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace browsetest {

// The search road as the app's storyboard builds it, in a window, against the demo catalogue.
class SearchRoad : public ::testing::Test {
public:
    // Runs the main loop until the predicate holds (testsupport::hangCeiling at most).
    [[nodiscard]] bool waitFor(const std::function<bool()>& predicate);

protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the search screen in its navigation controller and waits for its first page,
    // categories and trending terms.
    void openSearchScreen();
    // Opens a category screen on the navigation stack as the opener would.
    std::shared_ptr<varnelo::CategoryViewController>
    openCategoryScreen(std::optional<std::string> category, bool isFavorites = false);
    // The navigation stack's top screen, once the push or pop under way has finished.
    std::shared_ptr<ui::ViewController> topScreen();

    // Drags the grid up until it asked for a further page and that page arrived; false when
    // it never grew past `count` items.
    bool scrollUntilMoreThan(varnelo::PinterestCollectionView& grid, size_t count);
    // Taps the search field, so editing begins.
    void beginEditing();
    [[nodiscard]] std::shared_ptr<varnelo::SearchSuggestionsViewController> embeddedSuggestions();

    catalogue::Server server;
    std::optional<testsupport::ScopedEnv> serviceUrl;
    std::shared_ptr<varnelo::SearchViewController> search;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
    std::optional<ui::InputDriver> driver;
};

std::vector<std::optional<std::string>> idsOf(const std::vector<varnelo::Content>& items);

} // namespace browsetest
