#pragma once

#include "Varnelo/browse/PinterestCollectionView.h"
#include "Varnelo/service/GifContent.h"
#include "catalogue/Server.h"
#include "support/TestSupport.h"
#include "ui/InputDriver.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace browsetest {

// The grid on a test screen that fills a window, fed from the demo catalogue's server.
class GridScreen : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Drags the grid up by `distance` points, as a finger would.
    void dragUp(double distance);
    // Drags up in steps until the row has been displayed; false when it never was.
    bool scrollUntilShown(int row);
    // The local cache file the item's preview goes to.
    std::string cachedFileName(const varnelo::Content& item) const;
    // What the visible cell at the row plays, or "" when it plays nothing.
    std::string playedAddress(int row) const;
    // Waits (real time) until every visible cell plays something.
    bool waitForVisibleCellsToPlay();

    catalogue::Server server;
    std::optional<testsupport::ScopedEnv> serviceUrl;
    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<varnelo::PinterestCollectionView> grid;
    std::shared_ptr<ui::Window> window;
    std::optional<ui::InputDriver> driver;
};

} // namespace browsetest
