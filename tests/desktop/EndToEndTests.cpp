// The app as its user meets it, in a headless window on the demo catalogue: the splash hands
// over to the tabs, the search tab's trending grid plays its videos, scrolls, and a tapped cell
// slides the detail screen up; it plays the item large, keeps it as a favourite and closes,
// and the favourites list shows it first; its options sheet saves and shares; text typed over
// it is restyled, pinched and turned with the window's modified drags, and deleted, and text added
// before its video arrives shows and its typing ends with a tap on the dimmed player; the Cards
// tab plays its cards, the Profile tab its header, and the login screen opens and closes; the
// profile's Upload button leads to the file selection screen and on to the upload screen, where a
// tag is added and the upload reads the file without sending anything. The checks look at the
// rendered frames as well as at the view tree.
#include "../Varnelo/service/RecordingServer.h"
#include "PngPixels.h"
#include "Varnelo/browse/BrowseNibs.h"
#include "Varnelo/browse/CardsViewController.h"
#include "Varnelo/browse/CategoryViewController.h"
#include "Varnelo/browse/GifImageCollectionViewCell.h"
#include "Varnelo/browse/GifsCollectionViewCell.h"
#include "Varnelo/browse/LoginViewController.h"
#include "Varnelo/browse/ProfileViewController.h"
#include "Varnelo/browse/SearchViewController.h"
#include "Varnelo/browse/SelectFileViewController.h"
#include "Varnelo/browse/TextModalViewController.h"
#include "Varnelo/browse/UploadFileViewController.h"
#include "Varnelo/detail/GifDetailViewController.h"
#include "Varnelo/detail/GifOptionsViewController.h"
#include "Varnelo/media/CacheManager.h"
#include "Varnelo/shell/AppDelegate.h"
#include "Varnelo/shell/MainStoryboard.h"
#include "Varnelo/store/LocalDataManager.h"
#include "Varnelo/store/LocalGif.h"
#include "catalogue/Server.h"
#include "desktop/DesktopHost.h"
#include "desktop/InputBridge.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "foundation/Sandbox.h"
#include "photos/Asset.h"
#include "platform/imageio/MediaFixtures.h"
#include "platform/photos/LibraryFixtures.h"
#include "platform/ui/ViewSearch.h"
#include "render/Canvas.h"
#include "render/Presentation.h"
#include "render/Renderer.h"
#include "services/AnimationView.h"
#include "services/CardAnimationCollectionView.h"
#include "services/ProgressOverlay.h"
#include "services/ProgressOverlayView.h"
#include "support/TestSupport.h"
#include "ui/ActivityViewController.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Device.h"
#include "ui/FeedbackGenerator.h"
#include "ui/Font.h"
#include "ui/InputDriver.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TabBarController.h"
#include "ui/TextView.h"
#include "ui/Window.h"

#include <SDL.h>
#include <cairo.h>
#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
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
// Frames are drawn and sampled at twice the point size, so a point (x, y) reads pixel (2x, 2y),
// truncated. A 390 by 844 point window makes a 780 by 1688 pixel canvas, and pushMouse scales its
// coordinates the same way.
constexpr double pixelScale = 2;
// Index into the tab bar's items. tapTab taps the centre of the slice of that index, with the
// bar's width split evenly among its items.
constexpr int searchTab = 0;
constexpr int cardsTab = 1;
constexpr int profileTab = 2;
// Cells that must be on screen (at least this much of them) for a frame to count.
constexpr size_t cellsOnScreen = 4;
// shownCells drops a cell when its uncovered part is under 60 points on either side, so a cell
// peeking 40 points out from under the header is not sampled. showsSlidingUp also wants a band of
// grid at least this tall above the detail screen.
constexpr double smallestCellSide = 60;
// Keeps the rounded corners and the container's rim out of the samples.
constexpr double cellInset = 8;
// dragScrollsTheGrid moves the finger up this far, and passes once the content offset has grown by
// at least half of it, 225 points, which leaves room for the scroll view's own resistance.
constexpr double scrollDistance = 450;
// How far the modified drags move the pointer to the right.
constexpr double twoFingerDragDistance = 40;
// A new text's face, and the caret's colour, as the frame's samples quantise them.
constexpr const char* newTextFamily = "Liberation Sans";
// The typed-text step needs at least 20 one-point samples of system blue inside the text's
// rectangle before it counts the caret as drawn.
constexpr int caretSamplesSeen = 20;
// More media requests than any walk makes.
constexpr int heldBackMediaFiles = 1000;

// The colours sampled from one rectangle of a rendered frame, 4 bits a channel.
struct Inking {
    // Distinct colours met, each packed by quantised into 12 bits.
    std::set<unsigned> colours;
    // Every sample taken, one per point of the rectangle.
    int samples = 0;
    // Samples of another colour than the cell's own dark grey container.
    int offContainer = 0;

    // A video frame: something other than the empty container, and not one flat colour.
    [[nodiscard]] bool showsPicture() const {
        // Both conditions must hold: at least two colours, and at least half the samples off the
        // container. With 100 samples, 50 off the container passes (100 >= 100) and 49 fails, so a
        // cell still mostly showing its empty background does not count.
        return colours.size() >= 2 && offContainer * 2 >= samples;
    }
    // Text for `finding`, so a stalled walk reports what the sampled rectangle actually held.
    [[nodiscard]] std::string describe() const {
        return std::to_string(colours.size()) + " colours, " + std::to_string(offContainer) +
               " of " + std::to_string(samples) + " samples off the container";
    }
};

// Takes channels in 0..1, rounds each to 0..15 and packs them red, green, blue from the high
// nibble down. For example r 1, g 0.5, b 0 gives 15, 8 and 0, which is 0xF80. Nearby shades
// collapse into one value, so small rendering differences do not split a colour.
unsigned quantised(const graphics::Color& color) {
    // Adding 0.5 before truncating rounds to the nearest step; 7.5 becomes 8.
    const auto channel = [](double value) { return static_cast<unsigned>(value * 15 + 0.5); };
    return channel(color.r) << 8 | channel(color.g) << 4 | channel(color.b);
}

// Hands each quantised colour of the rectangle (in points) to `sample`, every `step` points.
void forEachSample(const render::Canvas& canvas, const Rect& points, double step,
                   const std::function<void(unsigned)>& sample) {
    // Both ranges are half-open from the rectangle's minimum edge. With step 1, a 10 by 10 point
    // rectangle gives 100 samples, in row-major order.
    for (double y = points.minY(); y < points.maxY(); y += step) {
        for (double x = points.minX(); x < points.maxX(); x += step)
            sample(quantised(
                canvas.pixel(static_cast<int>(x * pixelScale), static_cast<int>(y * pixelScale))));
    }
}

// Samples every point of the rectangle and counts how many stay the grid cell's empty dark grey.
Inking inkingOf(const render::Canvas& canvas, const Rect& points) {
    Inking inking;
    // The background an empty cell shows. Anything else counts toward offContainer.
    const unsigned container = quantised(graphics::Color::darkGray());
    forEachSample(canvas, points, 1, [&](unsigned colour) {
        inking.colours.insert(colour);
        ++inking.samples;
        // The comparison adds 1 or 0.
        inking.offContainer += colour != container;
    });
    return inking;
}

// The rectangle's colours on a coarse lattice, to tell whether its picture has changed.
std::vector<unsigned> signatureOf(const render::Canvas& canvas, const Rect& points) {
    // Samples every fourth point, row by row. Two signatures line up only when taken over
    // rectangles of the same size; vectors of different lengths always compare unequal, so
    // pictureChanged also sees a resized rectangle as changed.
    std::vector<unsigned> signature;
    forEachSample(canvas, points, 4, [&](unsigned colour) { signature.push_back(colour); });
    return signature;
}

// Counts the one-point samples whose quantised colour equals the quantised `colour`. The caret
// check uses it with system blue.
int samplesOf(const render::Canvas& canvas, const Rect& points, const graphics::Color& colour) {
    int seen = 0;
    const unsigned wanted = quantised(colour);
    forEachSample(canvas, points, 1, [&](unsigned sampled) { seen += sampled == wanted; });
    return seen;
}

// A grid cell on screen and the part of it that nothing covers, in window coordinates.
struct ShownCell {
    // Kept as a strong pointer in shownNow, so a later step still reaches the same cells. TearDown
    // clears it.
    std::shared_ptr<GifImageCollectionViewCell> cell;
    // The cell's item index from its index path. It picks the item out of the grid's data and keys
    // firstRows and firstPictures.
    int row = 0;
    // The cell's frame in window coordinates clipped to gridWindow. Samples are taken only from
    // this part.
    Rect uncovered;
};

// One step of the walk: looks at the app between frames, acts, and says whether it is over.
struct Step {
    // The description printed when the walk stalls on this step.
    const char* what;
    // Polled once per frame until it returns true. It may also act, tapping or dragging, so any
    // action that must happen only once goes through once or tapOnce.
    std::function<bool()> done;
};

// Every test runs a list of Steps through walk inside one DesktopHost run. Steps read the live
// view tree through the static lookups and leave the reason they are not done yet in `finding`.
class EndToEnd : public ::testing::Test {
protected:
    // Clock, catalogue, environment and nib and storyboard registration are all set up before walk
    // builds the app delegate, so the app starts against the local catalogue.
    void SetUp() override {
        // Videos play on real time.
        dispatch::installSteadyClock();
        // If the catalogue server fails to start, ASSERT_TRUE returns from SetUp and the test body
        // does not run.
        const auto started = server.start(VARNELO_CATALOGUE_DIR);
        ASSERT_TRUE(started.ok()) << started.error().description;
        // Made only once the server exists, because its base URL is the variable's value. The
        // optional's ScopedEnv restores the variable when the fixture is destroyed.
        serviceUrl.emplace("VARNELO_SERVICE_URL", server.baseUrl());
        varnelo::registerBrowseNibs();
        varnelo::registerMainStoryboard();
        // Starts the self-rescheduling heartbeat. It keeps going until TearDown releases
        // heartbeatToken.
        heartbeat();
    }

    // The steps are ordered so nothing outlives what it depends on: the heartbeat chain, the input
    // driver and the kept cells go first, pending work settles, and only then does the catalogue
    // stop.
    void TearDown() override {
        // Once the token is released, the weak pointer captured by a pending heartbeat expires and
        // that call does not re-arm.
        heartbeatToken.reset();
        input.reset();
        shownNow.clear();
        // Lets queued work still talking to the catalogue finish while the server is up.
        testsupport::waitUntilSettled();
        server.stop();
    }

    // Keeps the host drawing while the screen is still (it draws only what changes), so the
    // walk gets a look between frames whatever the app shows.
    void heartbeat() {
        // Each call queues the next one on the main queue, 0.05 seconds later, and it does so only
        // while heartbeatToken is alive.
        dispatch::Queue::main().asyncAfter(heartbeatSeconds,
                                           [this, alive = std::weak_ptr<int>(heartbeatToken)] {
                                               if (alive.lock())
                                                   heartbeat();
                                           });
    }

    [[nodiscard]] static std::shared_ptr<ui::Window> window() {
        // Null until the app has a key window. The lookups below all start here and return null
        // when it is missing.
        return ui::Application::shared()->keyWindow();
    }

    // The tab bar controller is the controller presented by the window's root. It is null while
    // the splash is still the only thing up.
    [[nodiscard]] static std::shared_ptr<ui::TabBarController> tabs() {
        const auto shown = window();
        if (!shown || !shown->rootViewController())
            return nullptr;
        // dynamic_pointer_cast gives null when something other than the tabs is presented.
        return std::dynamic_pointer_cast<ui::TabBarController>(
            shown->rootViewController()->presentedViewController());
    }

    // Non-null only when the selected tab is a navigation controller whose top is the search
    // screen. After switching tabs, or with favourites pushed, it returns null.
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

    // Null whenever searchScreen is.
    [[nodiscard]] static std::shared_ptr<varnelo::PinterestCollectionView> grid() {
        const auto screen = searchScreen();
        return screen ? screen->collectionView() : nullptr;
    }

    // Where grid cells can be seen: under the header band, over the tab bar.
    [[nodiscard]] static Rect gridWindow() {
        const auto screen = searchScreen();
        const auto shownGrid = grid();
        const auto header = screen->headerView();
        // Passing null to convert gives window coordinates.
        Rect area = shownGrid->convert(shownGrid->bounds(), nullptr);
        // With no header view, the band starts at the window's top.
        const double top = header ? header->convert(header->bounds(), nullptr).maxY() : 0;
        const double bottom = tabs()->tabBar()->convert(tabs()->tabBar()->bounds(), nullptr).minY();
        // Clips the grid's frame to the band between the header's bottom and the tab bar's top.
        return area.intersection(Rect::make(area.minX(), top, area.width(), bottom - top));
    }

    // Returns nothing when the grid is not on screen. Otherwise, the visible GIF cells that have
    // at least 60 by 60 points uncovered.
    [[nodiscard]] static std::vector<ShownCell> shownCells() {
        std::vector<ShownCell> shown;
        const auto shownGrid = grid();
        if (!shownGrid)
            return shown;
        const Rect area = gridWindow();
        // Cells of another class, and cells with no index path, are skipped.
        for (const auto& visible : shownGrid->visibleCells()) {
            auto cell = std::dynamic_pointer_cast<GifImageCollectionViewCell>(visible);
            const auto path = shownGrid->indexPathForCell(*visible);
            if (!cell || !path)
                continue;
            // Clipping against gridWindow removes the parts under the header or the tab bar.
            const Rect uncovered = cell->convert(cell->bounds(), nullptr).intersection(area);
            if (uncovered.width() >= smallestCellSide && uncovered.height() >= smallestCellSide)
                shown.push_back({cell, path->item, uncovered});
        }
        return shown;
    }

    // True when enough cells are on screen and the frame drawn now shows a video picture in
    // every one of them; what it saw otherwise goes to `finding`.
    bool cellsShowVideo() {
        // The checks go from cheap to costly. A frame is drawn only after the grid has finished
        // fading in and every shown cell reports a video ready, so an early false costs no
        // rendering.
        const auto shownGrid = grid();
        // An alpha below 1, or any running layer animation, means the fade-in is still under way.
        if (!shownGrid || shownGrid->alpha() < 1 || !shownGrid->layer()->animationKeys().empty()) {
            finding = "the grid has not faded in";
            return false;
        }
        // Kept for the browsing steps, which compare later frames against these same cells.
        shownNow = shownCells();
        if (shownNow.size() < cellsOnScreen) {
            finding = std::to_string(shownNow.size()) + " cells on screen";
            return false;
        }
        for (const auto& shown : shownNow) {
            // A cell without a player layer, or with one not yet ready, cannot be showing a
            // picture.
            if (!shown.cell->avLayer() || !shown.cell->avLayer()->isReadyForDisplay()) {
                finding = "row " + std::to_string(shown.row) + " has no video ready";
                return false;
            }
        }
        // One frame serves every cell, so all the cells are judged on the same picture.
        const auto frame = drawFrame();
        for (const auto& shown : shownNow) {
            // The 8-point inset keeps rounded corners and the container's rim out of the samples.
            const Inking inking = inkingOf(*frame, shown.uncovered.insetBy(cellInset, cellInset));
            if (!inking.showsPicture()) {
                finding = "row " + std::to_string(shown.row) + " shows " + inking.describe();
                return false;
            }
        }
        return true;
    }

    // The canvas is sized in pixels, at pixelScale times the window's points, and the renderer
    // draws at that scale.
    std::unique_ptr<render::Canvas> drawFrame() {
        const auto shown = window();
        const Rect bounds = shown->bounds();
        auto canvas =
            std::make_unique<render::Canvas>(static_cast<int>(bounds.width() * pixelScale),
                                             static_cast<int>(bounds.height() * pixelScale));
        // Draws the window's layer tree as it stands now, separately from the host's own drawing.
        renderer.draw(*shown, *canvas, pixelScale);
        return canvas;
    }

    // Created on first use and bound to whatever window is key at that moment. TearDown resets it.
    [[nodiscard]] ui::InputDriver& driver() {
        if (!input)
            input.emplace(window());
        return *input;
    }

    // The walk, a step at a time between frames: from the splash to the trending grid.
    std::vector<Step> toTheGrid() {
        return {
            {"the splash hands over to the tabs",
             [] {
                 const auto tabBar = tabs();
                 // Only an appeared tab bar counts, so a tap is never sent during the
                 // presentation.
                 return tabBar && tabBar->appearanceState() == ui::AppearanceState::appeared;
             }},
            {"a tap on the Search tab shows the search screen",
             [this] {
                 // tapTab taps again on each frame until the Search tab is selected.
                 if (!tapTab(searchTab))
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
                 // Recorded so a later step can tell newly scrolled-in cells from the first ones.
                 for (const auto& shown : shownNow)
                     firstRows.insert(shown.row);
                 return true;
             }},
        };
    }

    // Relies on shownNow from the last passing cellsShowVideo, so it must follow toTheGrid.
    std::vector<Step> browsing() {
        return {
            {"the pictures in the cells move",
             [this] {
                 const auto frame = drawFrame();
                 size_t changed = 0;
                 for (const auto& shown : shownNow) {
                     const Rect sampled = shown.uncovered.insetBy(cellInset, cellInset);
                     // The first call for a row stores its picture and reports no change, so this
                     // step needs at least two frames.
                     changed += pictureChanged(firstPictures[shown.row], *frame, sampled);
                 }
                 finding = std::to_string(changed) + " of " + std::to_string(shownNow.size()) +
                           " cells changed";
                 // Needs at least half the cells to have changed, and at least one. With 5 cells,
                 // 3 changes pass (6 >= 5) and 2 fail (4 < 5).
                 return changed * 2 >= shownNow.size() && changed > 0;
             }},
            {"a drag scrolls the grid", [this] { return dragScrollsTheGrid(); }},
            {"the cells scrolled into view show video frames",
             [this] {
                 if (!cellsShowVideo())
                     return false;
                 // One cell whose item index was not on the first screen is enough to show that
                 // newly scrolled-in cells play too.
                 for (const auto& shown : shownNow) {
                     if (!firstRows.contains(shown.row))
                         return true;
                 }
                 finding = "no cell on screen was not on the first screen";
                 return false;
             }},
        };
    }

    // Needs a shown grid. It records tappedId, opened and slidingUp for the steps that follow.
    std::vector<Step> openingAnItem() {
        return {
            {"a tap on a cell presents the detail screen for its item",
             [this] {
                 // The first cell is tapped in the centre of its uncovered part, so the tap lands
                 // on the cell and not on the header or the tab bar.
                 const auto cells = shownCells();
                 if (cells.empty())
                     return false;
                 const auto& target = cells.front();
                 // The item is looked up before the tap so the presented screen can be compared
                 // against it.
                 tappedId = grid()->data().at(static_cast<size_t>(target.row)).id;
                 driver().tap(target.uncovered.center());
                 const auto presented = detail();
                 // Abandons the walk when no detail screen came up or it shows another item, since
                 // every later step reads the detail screen.
                 abandoned = !presented || !presented->gif() || presented->gif()->id != tappedId;
                 if (abandoned) {
                     finding = "the tap presented no detail screen for the item";
                     return false;
                 }
                 // A weak pointer, so the fixture does not keep the screen alive when its release
                 // is checked later.
                 opened = presented;
                 // Drawn at once, before the transition can have ended on any machine.
                 slidingUp = showsSlidingUp(*presented);
                 return true;
             }},
            {"the first frame shows the detail screen sliding up over the grid",
             [this] {
                 // Only reports the result measured in the previous step. A false ends the walk
                 // here, with that step's finding.
                 abandoned = !slidingUp;
                 return slidingUp;
             }},
            {"the detail screen has appeared",
             [this] {
                 // Done once the screen has appeared, sits at the window's top and has no
                 // animation left.
                 const auto root = detail()->view();
                 return detail()->appearanceState() == ui::AppearanceState::appeared &&
                        root->frame().minY() == 0 && root->layer()->animationKeys().empty();
             }},
        };
    }

    // Starts with the detail screen up, and ends with the favourites screen pushed on the search
    // tab.
    std::vector<Step> usingTheItem() {
        return {
            playerShowsItemStep(),
            {"the player's pictures move",
             [this] {
                 const auto frame = drawFrame();
                 // The first call stores the player's picture, and a later frame must differ from
                 // it.
                 return pictureChanged(firstPlayerPicture, *frame, playerRect());
             }},
            {"a tap on the heart keeps the item as a favourite",
             [this] {
                 driver().tap(*detail()->favoriteButton());
                 // The favourite is kept under the item's id, so a stored LocalGif for tappedId
                 // proves the tap took effect.
                 return varnelo::LocalDataManager::getObject<varnelo::LocalGif>(*tappedId)
                     .has_value();
             }},
            {"the close button closes the detail screen",
             [this] {
                 // Taps only while the detail screen is still presented, and passes once it is
                 // gone.
                 if (detail())
                     driver().tap(*closeButton());
                 return !detail();
             }},
            {"the closed screen and its player are let go",
             [this] {
                 finding = "the detail screen is still held";
                 // All three pointers are weak. They expire only once nothing else holds the
                 // screen, its player view or its player.
                 return opened.expired() && openedPlayer.expired() && openedPlayerView.expired();
             }},
            {"the tabs answer taps again",
             [this] { return tapTab(cardsTab) && tapTab(searchTab); }},
            {"the grid answers a drag again", [this] { return dragScrollsTheGrid(); }},
            {"the header heart opens the favourites with the item first",
             [this] {
                 // Taps on each frame until favoritesScreen finds the list. After the push,
                 // searchScreen returns null and no further taps go out.
                 const auto screen = searchScreen();
                 if (screen)
                     driver().tap(*screen->favoritesButton());
                 const auto favorites = favoritesScreen();
                 const auto list = favorites ? favorites->collectionView() : nullptr;
                 finding = list ? std::to_string(list->data().size()) + " favourites shown"
                                : "no favourites screen";
                 // Passes only when the list is non-empty and its first item is the one kept as a
                 // favourite.
                 return list && !list->data().empty() && list->data().front().id == tappedId;
             }},
        };
    }

    // Runs with the detail screen of tappedId up, and ends with that screen up and nothing
    // presented over it.
    std::vector<Step> theOptionsSheet() {
        return {
            playerShowsItemStep(),
            {"the options button opens the sheet over the playing item",
             [this] {
                 // Taps only while no sheet is presented, so repeated polls do not send repeated
                 // taps.
                 if (!optionsSheet())
                     driver().tap(*uitest::controlSending(*detail()->view(), "showOptions:"));
                 const auto sheet = optionsSheet();
                 // Waits for the exit button to be fully shown and the sheet's animation to end,
                 // so the next taps hit settled buttons.
                 return sheet && sheet->appearanceState() == ui::AppearanceState::appeared &&
                        sheet->exitButton()->alpha() == 1 &&
                        sheet->view()->layer()->animationKeys().empty();
             }},
            {"a tap on Save MP4 shows \"Saved as MP4!\" in a frame",
             [this] {
                 // tapOnce sends the tap only on the first poll; later polls only look for the
                 // overlay.
                 tapOnce("Save MP4", *optionsSheet()->view());
                 return overlayShows(varnelo::GifOptionsViewController::savedMp4Message);
             }},
            {"the MP4 is kept in Documents",
             [this] {
                 // The MP4 is named by the item's id inside the sandbox's Documents directory.
                 return std::filesystem::is_regular_file(foundation::Sandbox::documentsDirectory() /
                                                         (*tappedId + ".mp4"));
             }},
            {"with limited library access, a tap on Live Photo saves one Live Photo",
             [this] {
                 // Counted once, before the first tap, so the difference counts only what this tap
                 // saves.
                 once("count Live Photos", [this] { livePhotosBefore = livePhotoCount(); });
                 tapOnce("Live Photo", *optionsSheet()->view());
                 if (!overlayShows(varnelo::GifOptionsViewController::livePhotoSavedMessage))
                     return false;
                 finding =
                     std::to_string(livePhotoCount() - livePhotosBefore) + " Live Photos added";
                 // Exactly one more, so a double save fails as well as a missing one.
                 return livePhotoCount() == livePhotosBefore + 1;
             }},
            {"a tap on Share opens the share sheet with Save to Downloads",
             [this] {
                 tapOnce("Share", *optionsSheet()->view());
                 const auto share = shareSheet();
                 if (!share || share->appearanceState() != ui::AppearanceState::appeared ||
                     !share->view()->layer()->animationKeys().empty())
                     return false;
                 const auto frame = drawFrame();
                 const auto panel = share->panel();
                 // The panel's rectangle in window coordinates. Two colours or more mean it is
                 // drawn, not blank.
                 const Inking inking = inkingOf(*frame, panel->convert(panel->bounds(), nullptr));
                 finding = "the panel shows " + inking.describe();
                 return uitest::buttonTitled(*panel, "Save to Downloads") &&
                        inking.colours.size() >= 2;
             }},
            {"Save to Downloads puts the GIF into Downloads and closes the share sheet",
             [this] {
                 // Taps only while the share sheet is up. The step then waits for the file and for
                 // the sheet to close.
                 if (const auto share = shareSheet())
                     tapOnce("Save to Downloads", *share->panel());
                 // `downloads` is the folder given to XDG_DOWNLOAD_DIR by the options test.
                 const auto saved = downloads / "varnelo.gif";
                 return !shareSheet() && std::filesystem::is_regular_file(saved) &&
                        std::filesystem::file_size(saved) > 0;
             }},
            {"the exit button closes the options sheet and the detail screen stays",
             [this] {
                 // Taps exit only while the sheet is presented, and then checks that the detail
                 // screen is still there with nothing over it.
                 if (const auto sheet = optionsSheet())
                     driver().tap(*sheet->exitButton());
                 return detail() && !detail()->presentedViewController();
             }},
        };
    }

    // Runs with the detail screen up. `text` holds the text view added here for all the later
    // steps.
    std::vector<Step> textOverlays() {
        return {
            playerShowsItemStep(),
            {"the add-text button adds a text that is edited over the dimmed video",
             [this] {
                 // tapAddText runs on the first poll only; later polls wait for the overlay to
                 // finish fading in.
                 once("add", [this] { tapAddText(); });
                 const auto shown = detail();
                 // The active text view is read again on each poll until it becomes first
                 // responder.
                 text = shown->activeTextView();
                 return text && text->isFirstResponder() && settled(*shown->overlayView()) &&
                        shown->overlayView()->alpha() == 1;
             }},
            typedTextShowsStep(),
            {"a family picked in the font picker changes the face",
             [this] {
                 // The picker tap happens once. A frame drawn after it must differ from
                 // textPicture, the signature kept by the typed-text step.
                 once("pick", [this] { pickAnotherFamily(); });
                 const auto frame = drawFrame();
                 const auto& font = text->font();
                 finding = "the text's family is " + (font ? font->familyName() : "none");
                 // When pickAnotherFamily found nothing, pickedFamily stays empty and this never
                 // passes, with the finding it left.
                 return font && font->familyName() == pickedFamily &&
                        signatureOf(*frame, textRect()) != textPicture;
             }},
            {"a tap on the overlay ends the typing and the family goes back",
             [this] {
                 // Taps the dimmed video beside the text. The text must go back to newTextFamily
                 // and the overlay must fade out completely.
                 once("end typing", [this] { driver().tap(besideTheText()); });
                 const auto shown = detail();
                 return !shown->isTyping() && !text->isFirstResponder() && text->font() &&
                        text->font()->familyName() == newTextFamily &&
                        settled(*shown->overlayView()) && shown->overlayView()->alpha() == 0;
             }},
            {"Ctrl + drag pinches the text",
             [this] {
                 // endModifiedDrag returns false on the first poll after the drag, so the size is
                 // judged on a later frame, once the host has handled the events.
                 once("pinch", [this] { dragWithModifier(KMOD_LCTRL); });
                 const double size = text->font() ? text->font()->pointSize() : 0;
                 finding = "the text is at " + std::to_string(size) + " pt";
                 // Any size above the new-text size passes. The exact amount depends on the host's
                 // pinch mapping.
                 return endModifiedDrag() && size > varnelo::GifDetailViewController::newTextSize;
             }},
            {"Shift + drag rotates the text",
             [this] {
                 // Shift makes the host read the drag as a turn about twoFingerRadius.
                 once("rotate", [this] { dragWithModifier(KMOD_LSHIFT); });
                 const auto& turn = text->transform();
                 // atan2(b, a) recovers the rotation angle from the affine transform's first
                 // column.
                 const double angle = std::atan2(turn.b, turn.a);
                 finding = "the text is turned by " + std::to_string(angle);
                 // A 40-point drag along the circle is expected to give 40 / twoFingerRadius
                 // radians, within 0.01.
                 return endModifiedDrag() &&
                        std::abs(angle - twoFingerDragDistance /
                                             desktop::InputBridge::twoFingerRadius) < 0.01;
             }},
            {"the text dropped on the delete zone is deleted",
             [this] {
                 // Drags from the text's centre to the centre of the delete zone, both in window
                 // coordinates, in 8 moves.
                 once("delete", [this] {
                     const auto zone = detail()->deleteView();
                     const Point target = zone->convertToWindow(zone->bounds().center());
                     driver().drag(textCentre(), target, 8);
                 });
                 const auto& haptics = ui::HapticLog::events();
                 // The text has no superview once deleted. The last haptic event must be a success
                 // notification.
                 return !text->superview() && !haptics.empty() &&
                        haptics.back().notificationType == ui::NotificationFeedbackType::success;
             }},
            {"a text released low on the screen goes back into the video and the screen stays",
             [this] {
                 // All of these run in one poll: add, type, end typing, then drag the text to 40
                 // points above the window's bottom.
                 once("add another", [this] {
                     tapAddText();
                     text = detail()->activeTextView();
                     driver().type("Low");
                     driver().tap(besideTheText());
                     driver().drag(textCentre(), {textCentre().x, window()->bounds().maxY() - 40},
                                   8);
                 });
                 const auto shown = detail();
                 const auto player = shown ? shown->playerView() : nullptr;
                 finding = "the text's centre is at y " + std::to_string(text->center().y);
                 // The screen must not have moved, and the text must sit inside the player layer's
                 // bounds, settled, after its release.
                 return player && shown->view()->frame().minY() == 0 && text->superview() &&
                        player->avLayer()->bounds().contains(text->center()) && settled(*text);
             }},
        };
    }

    // Shared by textOverlays and textBeforeTheReveal. Its once name "type" is used by only one of
    // them in each walk.
    Step typedTextShowsStep() {
        return {"typed text shows with a caret", [this] {
                    once("type", [this] { driver().type("Hello"); });
                    const auto frame = drawFrame();
                    const Rect shown = textRect();
                    const Inking ink = inkingOf(*frame, shown);
                    const int caret = samplesOf(*frame, shown, graphics::Color::systemBlue());
                    finding = "the text shows " + ink.describe() + ", " + std::to_string(caret) +
                              " caret samples";
                    // Overwritten on every poll, so it keeps the frame of the poll that passed.
                    // The font step compares against that frame.
                    textPicture = signatureOf(*frame, shown);
                    // White ink and at least 20 blue caret samples together mean both the text and
                    // its caret are drawn.
                    return text->text() == "Hello" && settled(*text) &&
                           ink.colours.contains(quantised(graphics::Color::white())) &&
                           caret >= caretSamplesSeen;
                }};
    }

    // From now until it stops, the catalogue holds back every media file, and no item on screen
    // has its large video in the cache (an earlier walk may have kept it), so a detail screen
    // opened next waits for its video through the walk.
    Step holdBackMedia() {
        // Must run while the grid is shown, since it reads shownCells and the grid's data.
        return {"the catalogue holds back its media", [this] {
                    // Delays the next 1000 media answers by the longest delay the catalogue
                    // offers.
                    server.failNext(heldBackMediaFiles,
                                    catalogue::Fault::delay(catalogue::Fault::longestDelaySeconds,
                                                            catalogue::Fault::Target::media));
                    for (const auto& shown : shownCells()) {
                        const auto& item = grid()->data().at(static_cast<size_t>(shown.row));
                        // The cache key is the original rendition's MP4 URL. An item without one
                        // falls back to an empty string.
                        const auto mp4 = varnelo::renditionField(item, &varnelo::Gif::original,
                                                                 &varnelo::FixedHeight::mp4);
                        const auto cached = varnelo::CacheManager::shared().fileUrl(
                            item.id.value_or(""), mp4.value_or(""));
                        // Removing the cached file makes the detail screen fetch again, and so
                        // wait on the held-back answer.
                        if (cached)
                            std::filesystem::remove(cached->path());
                    }
                    return true;
                }};
    }

    // Whether the step is done (its check runs only while the detail screen's video has not
    // arrived); once the video is in, the walk gives up, since what follows would no longer
    // happen before the reveal.
    bool beforeTheVideo(const std::function<bool()>& check) {
        if (detail()->loadingIndicator()->isAnimating())
            return check();
        // std::exchange sets abandoned and returns its old value, so the finding is prefixed only
        // once.
        if (!std::exchange(abandoned, true))
            finding = "the video arrived during the walk; before it: " + finding;
        return false;
    }

    // Follows holdBackMedia and openingAnItem, and stays inside the wait for the video.
    std::vector<Step> textBeforeTheReveal() {
        return {
            {"before the video arrives, the add-text button shows an edited text over the dimmed "
             "player",
             [this] {
                 return beforeTheVideo([this] {
                     once("add", [this] { tapAddText(); });
                     const auto shown = detail();
                     text = shown->activeTextView();
                     const auto player = shown->playerView();
                     finding = "the player's alpha is " + std::to_string(player->alpha());
                     // The player itself must be fully opaque and settled. The dimming comes from
                     // the overlay at alpha 1.
                     return text && text->isFirstResponder() && player->alpha() == 1 &&
                            settled(*player) && settled(*shown->overlayView()) &&
                            shown->overlayView()->alpha() == 1;
                 });
             }},
            typedTextShowsStep(),
            {"a tap on the dimmed player ends the typing",
             [this] {
                 return beforeTheVideo([this] {
                     once("end typing", [this] { driver().tap(besideTheText()); });
                     const auto shown = detail();
                     finding = shown->isTyping() ? "still typing" : "the overlay is still shown";
                     // A hidden overlay and a hidden font picker (alpha 0) show the typing has
                     // ended.
                     return !shown->isTyping() && !text->isFirstResponder() &&
                            settled(*shown->overlayView()) && shown->overlayView()->alpha() == 0 &&
                            shown->collectionView()->alpha() == 0;
                 });
             }},
            {"the video has still not arrived",
             [this] { return beforeTheVideo([] { return true; }); }},
        };
    }

    // Starts from the trending grid, and ends on the Profile tab with nothing presented.
    std::vector<Step> theOtherTabs() {
        return {
            {"the Cards tab shows cards playing the trending items",
             [this] {
                 // cardsScreen is non-null only once the Cards tab is selected; until then
                 // shownCards returns nothing.
                 once("cards", [this] { tapTab(cardsTab); });
                 const auto cards = shownCards();
                 finding = std::to_string(cards.size()) + " cards play";
                 if (cards.empty())
                     return false;
                 const auto frame = drawFrame();
                 // Samples the first ready card's player layer in window coordinates.
                 const auto player = cards.front()->playerLayer();
                 return inkingOf(*frame, player->convert(player->bounds(), nullptr)).showsPicture();
             }},
            {"scrolling the cards changes how the cards on screen are drawn",
             [this] {
                 const auto list = cardsScreen()->gifsCollectionView();
                 // Records the transforms of the visible cards once, then drags 100 points up from
                 // 60 points above the list's bottom.
                 once("scroll cards", [this, list] {
                     for (const auto& path : list->indexPathsForVisibleItems())
                         cardTransforms[path] = list->cellForItem(path)->transform();
                     const Rect area = list->convert(list->bounds(), nullptr);
                     driver().drag(Point{area.midX(), area.maxY() - 60},
                                   Point{area.midX(), area.maxY() - 160}, 8);
                 });
                 int changed = 0;
                 // Cards scrolled off have no cell and do not count. One changed transform is
                 // enough.
                 for (const auto& [path, before] : cardTransforms) {
                     const auto cell = list->cellForItem(path);
                     changed += cell && !(cell->transform() == before);
                 }
                 finding = std::to_string(changed) + " cards on screen changed";
                 return changed > 0;
             }},
            {"the Profile tab shows its header moving",
             [this] {
                 // Waits until the header animation is playing, then needs its picture to change
                 // between frames.
                 once("profile", [this] { tapTab(profileTab); });
                 const auto profile = profileScreen();
                 const auto header = profile ? profile->animationView() : nullptr;
                 if (!header || !header->isAnimationPlaying())
                     return false;
                 const auto frame = drawFrame();
                 // headerPicture stores the first frame's signature. Later frames are compared
                 // with it.
                 return pictureChanged(headerPicture, *frame,
                                       header->convert(header->bounds(), nullptr));
             }},
            {"Edit Profile opens the login screen",
             [this] {
                 // The login screen is looked for as the controller presented by the profile
                 // screen.
                 once("edit profile", [this] { driver().tap(*profileScreen()->editProfileBtn()); });
                 const auto login = std::dynamic_pointer_cast<varnelo::LoginViewController>(
                     profileScreen()->presentedViewController());
                 return login && login->appearanceState() == ui::AppearanceState::appeared &&
                        settled(*login->view());
             }},
            {"its close button closes it",
             [this] {
                 // Taps the login screen's control that sends its dismiss action, once, then waits
                 // for nothing to be presented.
                 once("close login", [this] {
                     const auto login = profileScreen()->presentedViewController();
                     driver().tap(*uitest::controlSending(
                         *login->view(), varnelo::LoginViewController::dismissAction));
                 });
                 return !profileScreen()->presentedViewController();
             }},
        };
    }

    // From the Profile tab to the upload screen and its tag modal. `libraryRecords` must hold the
    // records the test fills the file grid with.
    std::vector<Step> theUploadRoad() {
        return {
            {"the splash hands over to the tabs",
             [] {
                 const auto tabBar = tabs();
                 return tabBar && tabBar->appearanceState() == ui::AppearanceState::appeared;
             }},
            {"the profile's Upload button shows the file selection screen with an empty grid",
             [this] {
                 // While the profile screen is on top, the Upload button is tapped once. After the
                 // push, profileScreen returns null and the step checks the file selection screen.
                 once("profile", [this] { tapTab(profileTab); });
                 const auto profile = profileScreen();
                 if (!profile)
                     return selectFileScreen() != nullptr && selectFileShownEmpty();
                 once("upload", [this, profile] {
                     const auto button = profile->view()->viewWithIdentifier("upload");
                     // A failed ASSERT_TRUE inside the lambda returns only from the lambda. The
                     // failure is still recorded.
                     ASSERT_TRUE(button);
                     driver().tap(*button);
                 });
                 return false;
             }},
            {"an item of the filled grid opens the upload screen",
             [this] {
                 const auto screen = selectFileScreen();
                 const auto grid = screen->collectionView();
                 // Fills the grid once and lays it out at once, so the cell at item 0 exists in
                 // this same poll.
                 once("fill", [screen, grid, this] {
                     screen->setImages(libraryRecords);
                     grid->reloadData();
                     grid->layoutIfNeeded();
                 });
                 const auto cell = grid->cellForItem(ui::IndexPath::make(0, 0));
                 // The cell is tapped once, as soon as it exists.
                 if (cell)
                     once("pick", [this, cell] { driver().tap(*cell); });
                 const auto upload = uploadScreen();
                 // The upload screen is presented by the tabs. Only an appeared one counts.
                 return upload && upload->appearanceState() == ui::AppearanceState::appeared;
             }},
            {"a tag typed in the modal is added", [this] { return addTag("cats"); }},
            {"upload shows the panel over one tag and sends nothing",
             [this] {
                 const auto upload = uploadScreen();
                 // Dismisses the tag modal once. The upload tap waits until nothing is presented
                 // over the upload screen.
                 once("close modal", [upload, this] {
                     driver().tap(
                         *uitest::controlSending(*upload->presentedViewController()->view(),
                                                 varnelo::TextModalViewController::dismissAction));
                 });
                 if (upload->presentedViewController())
                     return false;
                 once("upload tap", [upload, this] {
                     driver().tap(*uitest::controlSending(
                         *upload->view(), varnelo::UploadFileViewController::uploadAction));
                 });
                 const auto container = upload->uploadContainer();
                 const auto tags = upload->tagsCollectionView();
                 finding = std::to_string(tags->visibleCells().size()) + " tag cells";
                 // Needs a shown upload panel, exactly one tag cell and no request recorded by
                 // `network`.
                 return !container->isHidden() && tags->visibleCells().size() == 1 &&
                        network.targets().empty();
             }},
        };
    }

    // Needs the tabs to be up, since it dereferences tabs() without a check.
    [[nodiscard]] static std::shared_ptr<varnelo::SelectFileViewController> selectFileScreen() {
        const auto navigation =
            std::dynamic_pointer_cast<ui::NavigationController>(tabs()->selectedViewController());
        return navigation ? std::dynamic_pointer_cast<varnelo::SelectFileViewController>(
                                navigation->topViewController())
                          : nullptr;
    }

    // Needs the select file screen. The grid must report zero items in section 0 and show no
    // cells.
    [[nodiscard]] static bool selectFileShownEmpty() {
        const auto screen = selectFileScreen();
        const auto grid = screen->collectionView();
        return screen->appearanceState() == ui::AppearanceState::appeared && grid &&
               grid->numberOfItems(0) == 0 && grid->visibleCells().empty();
    }

    // Null until the tabs present the upload screen, or when something else is presented.
    [[nodiscard]] static std::shared_ptr<varnelo::UploadFileViewController> uploadScreen() {
        // Presented over the whole window, from the tabs that hold the file selection screen.
        const auto presenter = tabs();
        return presenter ? std::dynamic_pointer_cast<varnelo::UploadFileViewController>(
                               presenter->presentedViewController())
                         : nullptr;
    }

    // Opens the modal, types the tag and confirms it; true once the upload screen holds it.
    bool addTag(const std::string& tag) {
        const auto upload = uploadScreen();
        once("add tag", [upload, this] {
            driver().tap(*uitest::controlSending(*upload->view(),
                                                 varnelo::UploadFileViewController::addTagAction));
        });
        const auto modal = std::dynamic_pointer_cast<varnelo::TextModalViewController>(
            upload->presentedViewController());
        // Types only into a modal that has appeared.
        if (!modal || modal->appearanceState() != ui::AppearanceState::appeared)
            return false;
        once("type tag", [modal, tag, this] {
            driver().tap(*modal->modalText());
            driver().type(tag);
            driver().tap(*modal->confirmButton());
        });
        // Passes only when the tags are exactly {tag}. A duplicate, or a leftover tag, fails.
        return upload->tags() == std::vector<std::string>{tag};
    }

    // The Cards tab's controller is selected directly, not inside a navigation controller.
    [[nodiscard]] static std::shared_ptr<varnelo::CardsViewController> cardsScreen() {
        return std::dynamic_pointer_cast<varnelo::CardsViewController>(
            tabs()->selectedViewController());
    }

    // The cards on screen whose video is ready, with their item's title.
    [[nodiscard]] static std::vector<std::shared_ptr<varnelo::GifsCollectionViewCell>>
    shownCards() {
        std::vector<std::shared_ptr<varnelo::GifsCollectionViewCell>> ready;
        const auto screen = cardsScreen();
        const auto list = screen ? screen->gifsCollectionView() : nullptr;
        if (!list)
            return ready;
        for (const auto& cell : list->visibleCells()) {
            auto card = std::dynamic_pointer_cast<varnelo::GifsCollectionViewCell>(cell);
            const auto player = card ? card->playerLayer() : nullptr;
            const auto title = card ? card->gifTitle() : nullptr;
            if (player && player->avLayer()->isReadyForDisplay() && title &&
                !title->text().value_or("").empty())
                ready.push_back(card);
        }
        return ready;
    }

    // Like selectFileScreen, this needs the tabs, and gives null when the top of the navigation is
    // another screen.
    [[nodiscard]] static std::shared_ptr<varnelo::ProfileViewController> profileScreen() {
        const auto navigation =
            std::dynamic_pointer_cast<ui::NavigationController>(tabs()->selectedViewController());
        return navigation ? std::dynamic_pointer_cast<varnelo::ProfileViewController>(
                                navigation->topViewController())
                          : nullptr;
    }

    // Finds the control that sends the add-text action in the detail view and taps it.
    void tapAddText() {
        driver().tap(*uitest::controlSending(*detail()->view(), "addTextButtonDidTap:"));
    }

    // Runs the action the first time its name comes up.
    void once(const std::string& name, const std::function<void()>& action) {
        if (done.insert(name).second)
            action();
    }

    // A layer with no animation keys is at rest, so its frame and alpha are final.
    [[nodiscard]] static bool settled(const ui::View& view) {
        return view.layer()->animationKeys().empty();
    }

    // The text view's rectangle in window coordinates.
    [[nodiscard]] Rect textRect() const { return text->convert(text->bounds(), nullptr); }
    [[nodiscard]] Point textCentre() const {
        // The text's centre, given in its superview, moved into window coordinates for taps and
        // drags.
        return text->superview()->convertToWindow(text->center());
    }

    // A point of the dimmed video away from the text.
    [[nodiscard]] Point besideTheText() const {
        const Rect video = playerRect();
        const Point top{video.minX() + 10, video.minY() + 10};
        return textRect().contains(top) ? Point{video.minX() + 10, video.maxY() - 10} : top;
    }

    // Taps the first cell on screen whose family is a face of its own other than the text's.
    void pickAnotherFamily() {
        const auto picker = detail()->collectionView();
        for (const auto& path : picker->indexPathsForVisibleItems()) {
            const auto& family = detail()->fontsArray().at(static_cast<size_t>(path.item));
            // A family that does not resolve, or resolves to another family (a fallback), is
            // skipped, as is the new-text family itself.
            const auto font = ui::Font::named(family, 18);
            if (!font || font->familyName() == newTextFamily || font->familyName() != family)
                continue;
            pickedFamily = family;
            driver().tap(*picker->cellForItem(path));
            return;
        }
        finding = "no other family on screen";
    }

    // The mouse with a modifier held, through the host's own event handling: pressed on the
    // text, moved right, released. The modifier stays until endModifiedDrag.
    void dragWithModifier(SDL_Keymod modifier) {
        // Sets SDL's keyboard modifier state, which the host reads while handling the mouse
        // events.
        SDL_SetModState(modifier);
        const Point from = textCentre();
        pushMouse(SDL_MOUSEBUTTONDOWN, from);
        // Four moves of 10, 20, 30 and 40 points to the right, with the button held.
        for (int step = 1; step <= 4; ++step)
            pushMouse(SDL_MOUSEMOTION, {from.x + twoFingerDragDistance * step / 4, from.y});
        pushMouse(SDL_MOUSEBUTTONUP, {from.x + twoFingerDragDistance, from.y});
        // endModifiedDrag reads this flag to hold back its result for one frame.
        modifiedDragPending = true;
    }

    // True once the host has handled the drag's events (a frame later), with the modifier
    // let go.
    bool endModifiedDrag() {
        // The first call after a drag clears the flag and returns false. The next call, a frame
        // later, releases the modifier and returns true.
        if (std::exchange(modifiedDragPending, false))
            return false;
        SDL_SetModState(KMOD_NONE);
        return true;
    }

    // Builds an SDL event in pixel coordinates, so a point (10, 20) becomes (20, 40).
    static void pushMouse(Uint32 type, Point at) {
        // Zeroed first, so the fields not set here read as zero.
        SDL_Event event{};
        event.type = type;
        const int x = static_cast<int>(at.x * pixelScale);
        const int y = static_cast<int>(at.y * pixelScale);
        if (type == SDL_MOUSEMOTION) {
            // Motion events carry the left button as held, so the host reads them as a drag.
            event.motion.state = SDL_BUTTON_LMASK;
            event.motion.x = x;
            event.motion.y = y;
        } else {
            // Press and release events name the left button with a click count of 1.
            event.button.button = SDL_BUTTON_LEFT;
            event.button.clicks = 1;
            event.button.x = x;
            event.button.y = y;
        }
        SDL_PushEvent(&event);
    }

    // The library's assets that pair a movie with their still.
    [[nodiscard]] static int livePhotoCount() {
        // Counts indexed assets whose position appears among resources of the paired-video type.
        return testsupport::countInIndex(
            "position IN (SELECT asset FROM resources WHERE type = " +
            std::to_string(static_cast<int>(photos::AssetResourceType::pairedVideo)) + ")");
    }

    // Taps the button showing the title, the first time it is asked to.
    void tapOnce(const std::string& title, const ui::View& root) {
        // Runs at once inside `once`, so capturing by reference stays valid.
        once(title, [&] {
            if (const auto button = uitest::buttonTitled(root, title))
                driver().tap(*button);
            else
                finding = "no button \"" + title + "\"";
        });
    }

    // The progress overlay is up with the message, and the frame drawn now shows its text.
    bool overlayShows(const std::string& message) {
        // Fails early, without drawing, until the overlay is visible with this exact message and
        // its view sits directly on the window.
        const auto& overlay = services::ProgressOverlay::shared();
        const auto& state = overlay->state();
        if (!state.isVisible || state.status != message || !overlay->view() ||
            overlay->view()->superview() != window()) {
            finding = "the overlay shows " + state.status.value_or("no text");
            return false;
        }
        const auto label = overlay->view()->statusLabel();
        const auto frame = drawFrame();
        const Inking text = inkingOf(*frame, label->convert(label->bounds(), nullptr));
        finding = "the message shows " + text.describe();
        // The label's text must match, and the drawn label must show at least two colours, so the
        // text is actually inked.
        return label->text() == message && text.colours.size() >= 2;
    }

    [[nodiscard]] static std::shared_ptr<varnelo::GifOptionsViewController> optionsSheet() {
        // The options sheet is the controller the detail screen presents.
        const auto shown = detail();
        return shown ? std::dynamic_pointer_cast<varnelo::GifOptionsViewController>(
                           shown->presentedViewController())
                     : nullptr;
    }

    [[nodiscard]] static std::shared_ptr<ui::ActivityViewController> shareSheet() {
        // The share sheet is presented by the options sheet, one level above it.
        const auto sheet = optionsSheet();
        return sheet ? std::dynamic_pointer_cast<ui::ActivityViewController>(
                           sheet->presentedViewController())
                     : nullptr;
    }

    // Runs with VARNELO_DEVICE set to pad and the detail screen up.
    std::vector<Step> thePlayerFollowsThePad() {
        return {{"the player's height follows the pad's factor", [this] {
                     const auto height = detail()->videoPlayerHeigthConstraint();
                     const auto& original = detail()->gif()->images->original;
                     // The rendition's sizes are strings; std::stod turns them into numbers, and
                     // value() throws when a size is absent.
                     const double width = std::stod(original->width.value());
                     const double tall = std::stod(original->height.value());
                     // The base is the height, or the player's width for a tall item.
                     const double base = tall < width ? tall : detail()->view()->bounds().width();
                     finding = "height " + std::to_string(height->constant()) + " for base " +
                               std::to_string(base);
                     // The constant must equal the base times 1.4 exactly.
                     return height->constant() == base * 1.4;
                 }}};
    }

    // Taps a tab and answers whether it was selected.
    bool tapTab(int index) {
        const auto bar = tabs()->tabBar();
        const Rect frame = bar->convert(bar->bounds(), nullptr);
        // With a 390-point bar and three items, each item is 130 points wide, and index 1 is
        // tapped at x 195.
        const double itemWidth = frame.width() / static_cast<double>(bar->items.size());
        driver().tap(Point{frame.minX() + itemWidth * (index + 0.5), frame.midY()});
        return tabs()->selectedIndex() == index;
    }

    // Needs the search grid on screen. It drags on every call, so each poll of a step using it
    // scrolls again.
    bool dragScrollsTheGrid() {
        const auto shownGrid = grid();
        const double before = shownGrid->contentOffset().y;
        const Rect area = gridWindow();
        // Starts 20 points above the band's bottom and moves up by scrollDistance, in 8 moves.
        driver().drag(Point{area.midX(), area.maxY() - 20},
                      Point{area.midX(), area.maxY() - 20 - scrollDistance}, 8);
        return shownGrid->contentOffset().y >= before + scrollDistance / 2;
    }

    // The first picture seen is kept; true once a later one differs from it.
    static bool pictureChanged(std::vector<unsigned>& first, const render::Canvas& frame,
                               const Rect& sampled) {
        const auto signature = signatureOf(frame, sampled);
        if (first.empty()) {
            first = signature;
            return false;
        }
        return signature != first;
    }

    // Drawn right after the tap, the screen is on its way up: its top is inside the window and
    // the grid still shows above it.
    bool showsSlidingUp(varnelo::GifDetailViewController& presented) {
        // The renderer draws the screen as it is when drawing starts.
        const double drawnAt = dispatch::clock().now();
        const auto frame = drawFrame();
        // The layer's presented position is its centre, so the top is that y minus half the view's
        // height.
        const double top = render::present(*presented.view()->layer(), drawnAt).position.y -
                           presented.view()->bounds().height() / 2;
        // A top above the window is clamped to 0, which leaves an empty band and fails the check.
        const Rect aboveIt = gridWindow().intersection(
            Rect::make(0, 0, window()->bounds().width(), std::max(top, 0.0)));
        const Inking above = inkingOf(*frame, aboveIt.insetBy(cellInset, cellInset));
        // The band above must be at least 60 points tall and show a picture.
        const bool gridAbove = aboveIt.height() >= smallestCellSide && above.showsPicture();
        finding = "the detail screen's top at " + std::to_string(top) +
                  ", the grid above it shows " + above.describe();
        // The top must lie strictly inside the window: 0 would mean the screen has fully arrived,
        // and the window's height that it has not yet moved.
        return top > 0 && top < window()->bounds().height() && gridAbove;
    }

    Step playerShowsItemStep() {
        return {"the player shows the item's video and its title",
                [this] { return playerShowsItem(); }};
    }

    // Needs the detail screen. It records weak pointers to the player view and player, which the
    // close step later expects released.
    bool playerShowsItem() {
        const auto shown = detail();
        const auto player = shown->playerView();
        const auto title = shown->gifTitleLabel();
        // Fails, without drawing, while the player, the title or the overlay is missing, faded or
        // animating, or the video is not ready.
        if (!player || !title || !shown->overlayView() || player->alpha() < 1 ||
            !player->layer()->animationKeys().empty() || title->alpha() < 1 ||
            !player->avLayer()->isReadyForDisplay()) {
            finding = "the player has not faded in with its video";
            return false;
        }
        openedPlayerView = player;
        openedPlayer = player->player();
        const auto frame = drawFrame();
        const Inking picture = inkingOf(*frame, playerRect());
        const Inking text = inkingOf(*frame, title->convert(title->bounds(), nullptr));
        finding = "player: " + picture.describe() + "; title: " + text.describe();
        // The title must match the item's, the player must show a picture, and the title must be
        // drawn with white in it.
        return title->text() == shown->gif()->title && picture.showsPicture() &&
               text.colours.contains(quantised(graphics::Color::white()));
    }

    // The player view's rectangle in the window, inside its edges.
    static Rect playerRect() {
        // Inset by 8 points, so the player's edges stay out of the samples.
        const auto player = detail()->playerView();
        return player->convert(player->bounds(), nullptr).insetBy(cellInset, cellInset);
    }

    // The first direct Button subview whose frame's origin lies in the upper-left quarter of the
    // detail view. Null if there is none.
    [[nodiscard]] static std::shared_ptr<ui::Button> closeButton() {
        for (const auto& subview : detail()->view()->subviews()) {
            auto button = std::dynamic_pointer_cast<ui::Button>(subview);
            if (button && button->frame().minX() < button->superview()->bounds().midX() &&
                button->frame().minY() < button->superview()->bounds().midY())
                return button;
        }
        return nullptr;
    }

    [[nodiscard]] static std::shared_ptr<varnelo::GifDetailViewController> detail() {
        // The detail screen is the one presented by the search screen. It is null on other tabs.
        const auto screen = searchScreen();
        return screen ? std::dynamic_pointer_cast<varnelo::GifDetailViewController>(
                            screen->presentedViewController())
                      : nullptr;
    }

    // A category screen counts only when it is the favourites one.
    [[nodiscard]] static std::shared_ptr<varnelo::CategoryViewController> favoritesScreen() {
        const auto navigation =
            std::dynamic_pointer_cast<ui::NavigationController>(tabs()->selectedViewController());
        auto top = navigation ? std::dynamic_pointer_cast<varnelo::CategoryViewController>(
                                    navigation->topViewController())
                              : nullptr;
        return top && top->isFavorites() ? top : nullptr;
    }

    // Walks the steps in the host's window; the picture of the last frame lands at `path`.
    void walk(const std::vector<Step>& steps, const std::filesystem::path& path) {
        size_t step = 0;
        desktop::DesktopHost host;
        host.onFrame = [&] {
            // Only the current step's check runs, so each step still sees the state the previous
            // step left.
            if (step < steps.size() && steps[step].done())
                ++step;
            // Stops the host when all steps are done, or at once when a step sets abandoned.
            if (step == steps.size() || abandoned)
                host.stop();
        };
        const auto made =
            host.screenshot(varnelo::AppDelegate::make(), path, walkLimitSeconds, pixelScale);
        ASSERT_TRUE(made.ok()) << made.error().description;
        // On a stall it reports the step, its last finding and a dump of the window's view tree.
        ASSERT_EQ(step, steps.size())
            << "stalled at: " << steps[step].what << " (" << finding << ")\n"
            << (window() ? ui::InputDriver::dump(*window()) : "no window");
    }

    // The local catalogue the app's service URL points at. SetUp starts it and TearDown stops it.
    catalogue::Server server;
    std::optional<testsupport::ScopedEnv> serviceUrl;
    // SDL's dummy video driver keeps the host headless.
    testsupport::ScopedEnv videoDriver{"SDL_VIDEODRIVER", "dummy"};
    // Only its lifetime matters: pending heartbeats watch it through a weak pointer.
    std::shared_ptr<int> heartbeatToken = std::make_shared<int>(0);
    render::Renderer renderer;
    // Empty until driver() first needs it.
    std::optional<ui::InputDriver> input;
    // The cells of the last cellsShowVideo call that got past its cell count.
    std::vector<ShownCell> shownNow;
    std::set<int> firstRows;
    // Each row's first signature, kept by pictureChanged.
    std::map<int, std::vector<unsigned>> firstPictures;
    std::vector<unsigned> firstPlayerPicture;
    // Set when a cell is tapped, then used to match the detail screen, the favourites list and the
    // MP4's name.
    std::optional<std::string> tappedId;
    bool slidingUp = false;
    // Weak, so that holding them here does not keep the closed screen alive.
    std::weak_ptr<varnelo::GifDetailViewController> opened;
    std::weak_ptr<varnelo::GifPlayerView> openedPlayerView;
    std::weak_ptr<media::Player> openedPlayer;
    // Empty outside the options test, which points XDG_DOWNLOAD_DIR at it.
    std::filesystem::path downloads;
    int livePhotosBefore = 0;
    // The last reason a step gave for not being done. The stall report prints it.
    std::string finding;
    // Read by walk after every poll. Once true, the walk stops.
    bool abandoned = false;
    // Names already run by once, for the whole test.
    std::set<std::string> done;
    // A strong pointer, so a deleted text can still be asked whether it has a superview.
    std::shared_ptr<ui::TextView> text;
    std::vector<unsigned> textPicture;
    std::string pickedFamily;
    // Set by dragWithModifier and cleared by endModifiedDrag.
    bool modifiedDragPending = false;
    // Transforms of the visible cards before the scroll, by index path.
    std::map<ui::IndexPath, graphics::AffineTransform> cardTransforms;
    std::vector<unsigned> headerPicture;
    // Fed to the file selection grid by theUploadRoad.
    std::vector<varnelo::Images> libraryRecords;
    // The upload URL points here. An empty list of targets means nothing was sent.
    servicetest::RecordingServer network;
};

// Moves the new steps onto the end, keeping their order.
template <class T> void append(std::vector<T>& to, std::vector<T> more) {
    to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

TEST_F(EndToEnd, BrowsesTheTrendingGridOpensAnItemAndKeepsItAsAFavourite) {
    std::vector<Step> steps = toTheGrid();
    append(steps, browsing());
    append(steps, openingAnItem());
    append(steps, usingTheItem());
    // The host's screenshot lands in the sandbox under this name.
    const auto path = testsupport::sandbox() / "favourites.png";
    walk(steps, path);
    // A stall recorded by walk's assertions ends the test before the screenshot is read.
    if (HasFatalFailure())
        return;

    // The host's own picture of the last frame: the whole window, drawn.
    PngPixels png(path);
    // The screenshot must exist and decode.
    ASSERT_TRUE(png.ok());
    // The host draws the main screen at pixelScale, so the PNG is twice the screen's point size.
    EXPECT_EQ(png.width(), static_cast<int>(ui::Screen::main().bounds().width() * pixelScale));
    EXPECT_EQ(png.height(), static_cast<int>(ui::Screen::main().bounds().height() * pixelScale));
    std::set<uint32_t> colours;
    // Every 16th pixel in both directions. Two or more colours mean the window was drawn, not left
    // blank.
    for (int y = 0; y < png.height(); y += 16) {
        for (int x = 0; x < png.width(); x += 16)
            colours.insert(png.at(x, y));
    }
    EXPECT_GE(colours.size(), 2u);
}

TEST_F(EndToEnd, SavesTheMp4AndALivePhotoAndSharesTheGifToDownloadsFromTheOptionsSheet) {
    // Set before walk, since the Save to Downloads step reads it.
    downloads = testsupport::caseFolder();
    // The share sheet's Save to Downloads writes into this folder.
    testsupport::ScopedEnv downloadFolder("XDG_DOWNLOAD_DIR", downloads.string());
    // A limited grant, as a user may give: every save still goes into the library.
    testsupport::ScopedEnv limitedAccess("VARNELO_PHOTOS_ACCESS", "limited");
    // No browsing steps here: the grid only has to be shown before an item is opened.
    std::vector<Step> steps = toTheGrid();
    append(steps, openingAnItem());
    append(steps, theOptionsSheet());
    walk(steps, testsupport::sandbox() / "options.png");
}

TEST_F(EndToEnd, PutsTextOverTheItemRestylesMovesScalesTurnsAndDeletesIt) {
    std::vector<Step> steps = toTheGrid();
    append(steps, openingAnItem());
    append(steps, textOverlays());
    walk(steps, testsupport::sandbox() / "text.png");
}

TEST_F(EndToEnd, TextAddedBeforeTheVideoArrivesShowsAndATapOnTheDimmedPlayerEndsItsTyping) {
    std::vector<Step> steps = toTheGrid();
    // Placed after toTheGrid, so the cells it clears from the cache are the ones then shown, and
    // before the tap that opens one.
    steps.push_back(holdBackMedia());
    append(steps, openingAnItem());
    append(steps, textBeforeTheReveal());
    walk(steps, testsupport::sandbox() / "early-text.png");
    // Ends the held-back answers, so nothing is left waiting for them.
    server.stop();
}

TEST_F(EndToEnd, TheCardsAndProfileTabsShowTheirScreensAndTheLoginScreenOpensAndCloses) {
    std::vector<Step> steps = toTheGrid();
    append(steps, theOtherTabs());
    walk(steps, testsupport::sandbox() / "tabs.png");
}

TEST_F(EndToEnd, TheUploadRoadAddsATagAndReadsTheChosenFileWithoutSendingIt) {
    // Points the upload at the recording server, so any request would show up in its targets.
    testsupport::ScopedEnv uploadUrl("VARNELO_UPLOAD_URL", network.baseUrl() + "/addGif");
    // Adds a PNG to the photo library used in tests, and fetches its asset to build the record the
    // grid is filled with.
    const auto identifier = testsupport::addPhoto(testsupport::readBytes(testsupport::pngPhoto()));
    const auto assets = photos::Asset::fetchAssets({identifier});
    // An empty fetch would leave no resource to build a record from.
    ASSERT_FALSE(assets.empty());
    // The record carries the asset's identifier and the file URL of its first resource.
    libraryRecords.push_back(
        {nullptr, identifier, foundation::Url::fileUrl(assets.front().resources.front().file)});
    walk(theUploadRoad(), testsupport::sandbox() / "upload.png");
    // Checked again after the walk, so requests arriving after the last step still fail the test.
    EXPECT_TRUE(network.targets().empty());
}

TEST_F(EndToEnd, OnThePadTheDetailPlayerFollowsThePadFactor) {
    {
        // The scope ends before the second reset, so the variable is restored first.
        testsupport::ScopedEnv pad("VARNELO_DEVICE", "pad");
        // Reset so the device is read again with VARNELO_DEVICE set to pad.
        ui::Device::current().reset();
        std::vector<Step> steps = toTheGrid();
        append(steps, openingAnItem());
        append(steps, thePlayerFollowsThePad());
        walk(steps, testsupport::sandbox() / "pad.png");
    }
    // Reset once more after the variable is restored, so later tests do not see a pad.
    ui::Device::current().reset();
}

} // namespace
