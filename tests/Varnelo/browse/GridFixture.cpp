#include "GridFixture.h"

#include "BrowsingSetUp.h"
#include "Varnelo/browse/GifImageCollectionViewCell.h"
#include "Varnelo/browse/PinterestLayout.h"
#include "dispatch/MainLoop.h"
#include "foundation/Sandbox.h"
#include "support/TestSupport.h"
#include "support/UiSupport.h"
#include "ui/Screen.h"

#include <filesystem>

namespace browsetest {

using varnelo::GifImageCollectionViewCell;

void GridScreen::SetUp() {
    // The media cache keeps one folder for the whole program: a file an earlier case downloaded
    // would spare this case the download it is about.
    testsupport::emptyFolder(foundation::Sandbox::cachesDirectory());
    prepareBrowsing(server, serviceUrl);
    if (HasFatalFailure())
        return;

    screen = ui::ViewController::make([](ui::ViewController&) -> std::shared_ptr<ui::View> {
        auto root = ui::View::make(ui::Screen::main().bounds());
        root->addSubview(varnelo::PinterestCollectionView::make(root->bounds(),
                                                                varnelo::PinterestLayout::make()));
        return root;
    });
    grid = std::dynamic_pointer_cast<varnelo::PinterestCollectionView>(
        screen->view()->subviews().front());
    window = testsupport::showInNewWindow(screen);
    driver.emplace(window);
}

void GridScreen::TearDown() {
    window.reset();
    screen.reset();
    grid.reset();
    // Media lookups of cells the test no longer looks at may still be under way on the global
    // queues; they must be done before the process tears its shared instances down. With the
    // server gone, each of them fails at once.
    server.stop();
    testsupport::waitUntilSettled();
}

void GridScreen::dragUp(double distance) {
    const auto centre = grid->convertToWindow(grid->bounds().center());
    const graphics::Point from{centre.x, centre.y + distance / 2};
    const graphics::Point to{centre.x, centre.y - distance / 2};
    driver->drag(from, to, 4);
    grid->layoutIfNeeded();
}

bool GridScreen::scrollUntilShown(int row) {
    for (int step = 0; step < 100; ++step) {
        if (grid->cellForItem(ui::IndexPath::make(row, 0)))
            return true;
        const auto before = grid->contentOffset();
        dragUp(200);
        if (grid->contentOffset() == before)
            return grid->cellForItem(ui::IndexPath::make(row, 0)) != nullptr;
    }
    return false;
}

std::string GridScreen::cachedFileName(const varnelo::Content& item) const {
    const auto address = foundation::Url::parse(*item.images->fixedWidth->mp4);
    return item.id.value_or("") + address->lastPathComponent();
}

std::string GridScreen::playedAddress(int row) const {
    const auto cell = std::dynamic_pointer_cast<GifImageCollectionViewCell>(
        grid->cellForItem(ui::IndexPath::make(row, 0)));
    if (!cell || !cell->playerItem())
        return "";
    return cell->playerItem()->asset()->url().absoluteString();
}

bool GridScreen::waitForVisibleCellsToPlay() {
    return dispatch::mainloop::runUntil([this] {
        for (const auto& path : grid->indexPathsForVisibleItems()) {
            if (playedAddress(path.item).empty())
                return false;
        }
        return true;
    });
}

} // namespace browsetest
