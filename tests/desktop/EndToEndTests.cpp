// The app as its user meets it, in a headless window on the demo catalogue: the splash hands
// over to the tabs, the search tab's trending grid plays its videos, scrolls, and a tapped cell
// opens the detail screen. The checks look at the rendered frames as well as at the view tree.
#include "PngPixels.h"
#include "Varnelo/browse/BrowseNibs.h"
#include "Varnelo/detail/GifDetailViewController.h"
#include "Varnelo/browse/GifImageCollectionViewCell.h"
#include "Varnelo/browse/SearchViewController.h"
#include "Varnelo/shell/AppDelegate.h"
#include "Varnelo/shell/MainStoryboard.h"
#include "catalogue/Server.h"
#include "desktop/DesktopHost.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "render/Canvas.h"
#include "render/Renderer.h"
#include "support/TestSupport.h"
#include "ui/Application.h"
#include "ui/InputDriver.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TabBarController.h"
#include "ui/Window.h"

#include <cairo.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using desktoptest::PngPixels;
using graphics::Point;
using graphics::Rect;
using varnelo::GifImageCollectionViewCell;

// Real time for the whole walk; it ends as soon as its last step is done.
constexpr double walkLimitSeconds = 120;
// Lets media lookups still under way finish before the catalogue goes away.
constexpr double stragglerGraceSeconds = 1;
constexpr double heartbeatSeconds = 0.05;
constexpr double pixelScale = 2;
constexpr int searchTab = 0;
// Cells that must be on screen (at least this much of them) for a frame to count.
constexpr size_t cellsOnScreen = 4;
constexpr double smallestCellSide = 60;
// Keeps the rounded corners and the container's rim out of the samples.
constexpr double cellInset = 8;
constexpr double scrollDistance = 450;

// The colours sampled from one rectangle of a rendered frame, 4 bits a channel.
struct Inking {
    std::set<unsigned> colours;
    int samples = 0;
    // Samples of another colour than the cell's own dark grey container.
    int offContainer = 0;

    // A video frame: something other than the empty container, and not one flat colour.
    [[nodiscard]] bool showsPicture() const {
        return colours.size() >= 2 && offContainer * 2 >= samples;
    }
    [[nodiscard]] std::string describe() const {
        return std::to_string(colours.size()) + " colours, " + std::to_string(offContainer) +
               " of " + std::to_string(samples) + " samples off the container";
    }
};

unsigned quantised(const graphics::Color& color) {
    const auto channel = [](double value) { return static_cast<unsigned>(value * 15 + 0.5); };
    return channel(color.r) << 8 | channel(color.g) << 4 | channel(color.b);
}

Inking inkingOf(const render::Canvas& canvas, const Rect& points) {
    Inking inking;
    const unsigned container = quantised(graphics::Color::darkGray());
    for (double y = points.minY(); y < points.maxY(); y += 1) {
        for (double x = points.minX(); x < points.maxX(); x += 1) {
            const unsigned colour = quantised(
                canvas.pixel(static_cast<int>(x * pixelScale), static_cast<int>(y * pixelScale)));
            inking.colours.insert(colour);
            ++inking.samples;
            inking.offContainer += colour != container;
        }
    }
    return inking;
}

// The rectangle's colours on a coarse lattice, to tell whether its picture has changed.
std::vector<unsigned> signatureOf(const render::Canvas& canvas, const Rect& points) {
    std::vector<unsigned> signature;
    for (double y = points.minY(); y < points.maxY(); y += 4) {
        for (double x = points.minX(); x < points.maxX(); x += 4)
            signature.push_back(quantised(
                canvas.pixel(static_cast<int>(x * pixelScale), static_cast<int>(y * pixelScale))));
    }
    return signature;
}

// A grid cell on screen and the part of it that nothing covers, in window coordinates.
struct ShownCell {
    std::shared_ptr<GifImageCollectionViewCell> cell;
    int row = 0;
    Rect uncovered;
};

// One step of the walk: looks at the app between frames, acts, and says whether it is over.
struct Step {
    const char* what;
    std::function<bool()> done;
};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // Videos play on real time.
        dispatch::installSteadyClock();
        const auto started = server.start(VARNELO_CATALOGUE_DIR);
        ASSERT_TRUE(started.ok()) << started.error().description;
        serviceUrl.emplace("VARNELO_SERVICE_URL", server.baseUrl());
        varnelo::registerBrowseNibs();
        varnelo::registerMainStoryboard();
        heartbeat();
    }

    void TearDown() override {
        heartbeatToken.reset();
        input.reset();
        shownNow.clear();
        testsupport::waitUntilSettled();
        server.stop();
    }

    // Keeps the host drawing while the screen is still (it draws only what changes), so the
    // walk gets a look between frames whatever the app shows.
    void heartbeat() {
        dispatch::Queue::main().asyncAfter(heartbeatSeconds,
                                           [this, alive = std::weak_ptr<int>(heartbeatToken)] {
                                               if (alive.lock())
                                                   heartbeat();
                                           });
    }

    [[nodiscard]] static std::shared_ptr<ui::Window> window() {
        return ui::Application::shared()->keyWindow();
    }

    [[nodiscard]] static std::shared_ptr<ui::TabBarController> tabs() {
        const auto shown = window();
        if (!shown || !shown->rootViewController())
            return nullptr;
        return std::dynamic_pointer_cast<ui::TabBarController>(
            shown->rootViewController()->presentedViewController());
    }

    [[nodiscard]] static std::shared_ptr<varnelo::SearchViewController> searchScreen() {
        const auto tabBar = tabs();
        if (!tabBar)
            return nullptr;
        const auto navigation =
            std::dynamic_pointer_cast<ui::NavigationController>(tabBar->selectedViewController());
        return navigation ? std::dynamic_pointer_cast<varnelo::SearchViewController>(
                                navigation->topViewController())
                          : nullptr;
    }

    [[nodiscard]] static std::shared_ptr<varnelo::PinterestCollectionView> grid() {
        const auto screen = searchScreen();
        return screen ? screen->collectionView.lock() : nullptr;
    }

    // Where grid cells can be seen: under the header band, over the tab bar.
    [[nodiscard]] static Rect gridWindow() {
        const auto screen = searchScreen();
        const auto shownGrid = grid();
        const auto header = screen->headerView.lock();
        Rect area = shownGrid->convert(shownGrid->bounds(), nullptr);
        const double top = header ? header->convert(header->bounds(), nullptr).maxY() : 0;
        const double bottom = tabs()->tabBar()->convert(tabs()->tabBar()->bounds(), nullptr).minY();
        return area.intersection(Rect::make(area.minX(), top, area.width(), bottom - top));
    }

    [[nodiscard]] static std::vector<ShownCell> shownCells() {
        std::vector<ShownCell> shown;
        const auto shownGrid = grid();
        if (!shownGrid)
            return shown;
        const Rect area = gridWindow();
        for (const auto& visible : shownGrid->visibleCells()) {
            auto cell = std::dynamic_pointer_cast<GifImageCollectionViewCell>(visible);
            const auto path = shownGrid->indexPathForCell(*visible);
            if (!cell || !path)
                continue;
            const Rect uncovered = cell->convert(cell->bounds(), nullptr).intersection(area);
            if (uncovered.width() >= smallestCellSide && uncovered.height() >= smallestCellSide)
                shown.push_back({cell, path->item, uncovered});
        }
        return shown;
    }

    // True when enough cells are on screen and the frame drawn now shows a video picture in
    // every one of them; what it saw otherwise goes to `finding`.
    bool cellsShowVideo() {
        const auto shownGrid = grid();
        if (!shownGrid || shownGrid->alpha() < 1 || !shownGrid->layer()->animationKeys().empty()) {
            finding = "the grid has not faded in";
            return false;
        }
        shownNow = shownCells();
        if (shownNow.size() < cellsOnScreen) {
            finding = std::to_string(shownNow.size()) + " cells on screen";
            return false;
        }
        for (const auto& shown : shownNow) {
            if (!shown.cell->avLayer || !shown.cell->avLayer->isReadyForDisplay()) {
                finding = "row " + std::to_string(shown.row) + " has no video ready";
                return false;
            }
        }
        const auto frame = drawFrame();
        for (const auto& shown : shownNow) {
            const Inking inking = inkingOf(*frame, shown.uncovered.insetBy(cellInset, cellInset));
            if (!inking.showsPicture()) {
                finding = "row " + std::to_string(shown.row) + " shows " + inking.describe();
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<render::Canvas> drawFrame() {
        const auto shown = window();
        const Rect bounds = shown->bounds();
        auto canvas =
            std::make_unique<render::Canvas>(static_cast<int>(bounds.width() * pixelScale),
                                             static_cast<int>(bounds.height() * pixelScale));
        renderer.draw(*shown, *canvas, pixelScale);
        return canvas;
    }

    [[nodiscard]] ui::InputDriver& driver() {
        if (!input)
            input.emplace(window());
        return *input;
    }

    // The walk, a step at a time between frames.
    std::vector<Step> walk() {
        return {
            {"the splash hands over to the tabs",
             [] {
                 const auto tabBar = tabs();
                 return tabBar && tabBar->appearanceState() == ui::AppearanceState::appeared;
             }},
            {"a tap on the Search tab shows the search screen",
             [this] {
                 const auto bar = tabs()->tabBar();
                 const Rect frame = bar->convert(bar->bounds(), nullptr);
                 const double itemWidth = frame.width() / static_cast<double>(bar->items.size());
                 driver().tap(Point{frame.minX() + itemWidth * (searchTab + 0.5), frame.midY()});
                 if (tabs()->selectedIndex() != searchTab)
                     return false;
                 // Nothing later can come of a search tab without its grid.
                 abandoned = !grid();
                 finding = abandoned ? "the Search tab has no trending grid" : "";
                 return !abandoned;
             }},
            {"the trending grid shows a video frame in each cell on screen",
             [this] {
                 if (!cellsShowVideo())
                     return false;
                 for (const auto& shown : shownNow)
                     firstRows.insert(shown.row);
                 return true;
             }},
            {"the pictures in the cells move",
             [this] {
                 const auto frame = drawFrame();
                 size_t changed = 0;
                 for (const auto& shown : shownNow) {
                     const Rect sampled = shown.uncovered.insetBy(cellInset, cellInset);
                     const auto signature = signatureOf(*frame, sampled);
                     auto& first = firstPictures[shown.row];
                     if (first.empty())
                         first = signature;
                     else if (signature != first)
                         ++changed;
                 }
                 finding = std::to_string(changed) + " of " + std::to_string(shownNow.size()) +
                           " cells changed";
                 return changed * 2 >= shownNow.size() && changed > 0;
             }},
            {"a drag scrolls the grid",
             [this] {
                 const auto shownGrid = grid();
                 const double before = shownGrid->contentOffset().y;
                 const Rect area = gridWindow();
                 driver().drag(Point{area.midX(), area.maxY() - 20},
                               Point{area.midX(), area.maxY() - 20 - scrollDistance}, 8);
                 return shownGrid->contentOffset().y >= before + scrollDistance / 2;
             }},
            {"the cells scrolled into view show video frames",
             [this] {
                 if (!cellsShowVideo())
                     return false;
                 for (const auto& shown : shownNow) {
                     if (!firstRows.contains(shown.row))
                         return true;
                 }
                 finding = "no cell on screen was not on the first screen";
                 return false;
             }},
            {"a tap on a cell presents the detail screen for its item",
             [this] {
                 const auto cells = shownCells();
                 if (cells.empty())
                     return false;
                 const auto& target = cells.front();
                 const auto tappedId = grid()->data.at(static_cast<size_t>(target.row)).id;
                 driver().tap(target.uncovered.center());
                 const auto presented = detail();
                 return presented && presented->gif && presented->gif->id == tappedId;
             }},
            {"the detail screen has appeared",
             [this] { return detail()->appearanceState() == ui::AppearanceState::appeared; }},
        };
    }

    [[nodiscard]] static std::shared_ptr<varnelo::GifDetailViewController> detail() {
        const auto screen = searchScreen();
        return screen ? std::dynamic_pointer_cast<varnelo::GifDetailViewController>(
                            screen->presentedViewController())
                      : nullptr;
    }

    catalogue::Server server;
    std::optional<testsupport::ScopedEnv> serviceUrl;
    testsupport::ScopedEnv videoDriver{"SDL_VIDEODRIVER", "dummy"};
    std::shared_ptr<int> heartbeatToken = std::make_shared<int>(0);
    render::Renderer renderer;
    std::optional<ui::InputDriver> input;
    std::vector<ShownCell> shownNow;
    std::set<int> firstRows;
    std::map<int, std::vector<unsigned>> firstPictures;
    std::string finding;
    bool abandoned = false;
};

TEST_F(EndToEnd, BrowsesTheTrendingGridFromTheSplashToAnItem) {
    const auto steps = walk();
    size_t step = 0;
    desktop::DesktopHost host;
    host.onFrame = [&] {
        if (step < steps.size() && steps[step].done())
            ++step;
        if (step == steps.size() || abandoned)
            host.stop();
    };
    const auto path = testsupport::sandbox() / "detail.png";
    const auto made =
        host.screenshot(varnelo::AppDelegate::make(), path, walkLimitSeconds, pixelScale);
    ASSERT_TRUE(made.ok()) << made.error().description;
    ASSERT_EQ(step, steps.size()) << "stalled at: " << steps[step].what << " (" << finding << ")\n"
                                  << (window() ? ui::InputDriver::dump(*window()) : "no window");

    // The host's own picture of the last frame: the whole window, drawn.
    PngPixels png(path);
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.width(), static_cast<int>(ui::Screen::main().bounds().width() * pixelScale));
    EXPECT_EQ(png.height(), static_cast<int>(ui::Screen::main().bounds().height() * pixelScale));
    std::set<uint32_t> colours;
    for (int y = 0; y < png.height(); y += 16) {
        for (int x = 0; x < png.width(); x += 16)
            colours.insert(png.at(x, y));
    }
    EXPECT_GE(colours.size(), 2u);
}

} // namespace
