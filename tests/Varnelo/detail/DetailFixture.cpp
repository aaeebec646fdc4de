/*
 * Implements the detail-screen fixture and its hand-built items. `SetUp` clears the program-wide
 * state a detail screen reads: the media cache, the favourites store and its journal, and the
 * haptic log. It notes how many analytics events exist, starts the catalogue through the browsing
 * set-up with the test scenes added to "Main", and shows a presenter in a new window with an input
 * driver. Helpers make the detail scene from the storyboard, present it over the presenter with
 * test-clock steps and main-queue drains, and tap its controls through the driver. `TearDown`
 * releases the screens and stops the server before waiting for outstanding work to settle.
 */
#include "DetailFixture.h"

#include "../browse/BrowsingSetUp.h"
#include "Varnelo/detail/DetailScenes.h"
#include "Varnelo/store/LocalDataManager.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "foundation/Sandbox.h"
#include "services/AnalyticsClient.h"
#include "support/UiSupport.h"
#include "ui/FeedbackGenerator.h"
#include "ui/Storyboard.h"

namespace detailtest {

using varnelo::Content;
using varnelo::GifDetailViewController;

namespace {

// Scene names that exist only for these tests; both scenes are plain view controllers.
constexpr const char* presenterScene = "Presenter";
constexpr const char* plainScene = "Plain";

// Handed to the browsing set-up to fill the "Main" storyboard: the app's detail scenes first, then
// the two plain scenes and a modal segue from the detail scene to "Plain" under `plainSegue`.
void addTestScenes(ui::StoryboardDefinition& main) {
    varnelo::registerDetailScenes(main);
    main.scenes[presenterScene] = [](ui::Storyboard&) { return ui::ViewController::make(); };
    main.scenes[plainScene] = [](ui::Storyboard&) { return ui::ViewController::make(); };
    main.segues.emplace_back(GifDetailViewController::sceneIdentifier, plainSegue, plainScene,
                             ui::SegueKind::presentModally);
}

} // namespace

// The favourites store's file in the sandbox documents folder; `SetUp` deletes it and its
// "-journal" file.
DetailScreen::DetailScreen()
    : storeFile(foundation::Sandbox::documentsDirectory() / "default.realm") {}

void DetailScreen::SetUp() {
    // The media cache and the favourites store keep one place for the whole program: what an
    // earlier case left would change what this one sees.
    testsupport::emptyFolder(foundation::Sandbox::cachesDirectory());
    // Closed before the files are removed, so no open handle keeps the old store in use.
    varnelo::LocalDataManager::closeRealm();
    std::filesystem::remove(storeFile);
    std::filesystem::remove(storeFile.string() + "-journal");
    ui::HapticLog::clear();
    // The analytics client is shared, so `newEvents` counts from this mark.
    eventsBefore_ = services::AnalyticsClient::shared().loggedEvents().size();

    browsetest::prepareBrowsing(server, serviceUrl, addTestScenes);
    // Stops if the catalogue set-up failed fatally, because the storyboard and server the rest
    // relies on are then missing.
    if (HasFatalFailure())
        return;
    presenter = ui::Storyboard::named("Main")->instantiateViewController(presenterScene);
    window = testsupport::showInNewWindow(presenter);
    // Made only now because the driver is built from the window.
    driver.emplace(window);
}

void DetailScreen::TearDown() {
    // The driver goes first since it refers to the window; the screens go before the server stops.
    driver.reset();
    window.reset();
    presenter.reset();
    // Downloads and cache lookups of the player may still be under way; with the server gone
    // each fails at once, and all must end before the next case.
    server.stop();
    testsupport::waitUntilSettled();
    varnelo::LocalDataManager::closeRealm();
}

std::shared_ptr<GifDetailViewController> DetailScreen::makeDetail(std::optional<Content> item) {
    auto detail = std::dynamic_pointer_cast<GifDetailViewController>(
        ui::Storyboard::named("Main")->instantiateViewController(
            GifDetailViewController::sceneIdentifier));
    // EXPECT rather than ASSERT, because googletest's ASSERT macros can only be used in functions
    // that return void.
    EXPECT_TRUE(detail);
    detail->modalPresentationStyle = ui::ModalPresentationStyle::overFullScreen;
    detail->setGif(std::move(item));
    // Counts every call into `handlerCalls`, which the favourite tests read.
    detail->favoriteButtonHandler = [this] { ++handlerCalls; };
    return detail;
}

void DetailScreen::beginPresenting(const std::shared_ptr<GifDetailViewController>& detail) {
    presenter->present(detail, true);
    // The drain runs the configuration the view's load queued, while the presentation animation
    // still has its full duration to go.
    dispatch::mainloop::drain();
}

void DetailScreen::present(const std::shared_ptr<GifDetailViewController>& detail) {
    beginPresenting(detail);
    // Advancing the test clock by one transition ends the presentation; the drain runs whatever
    // that queued.
    dispatch::advance(ui::ViewController::transitionDuration);
    dispatch::mainloop::drain();
}

std::shared_ptr<GifDetailViewController> DetailScreen::open(std::optional<Content> item) {
    auto detail = makeDetail(std::move(item));
    present(detail);
    return detail;
}

Content DetailScreen::catalogueItem() {
    // Takes the first trending item that has an id, a title and an original MP4; otherwise it
    // records a failure and returns an empty item so the case fails visibly.
    for (auto& each : browsetest::trendingPage(0))
        if (each.id && each.title && each.images && each.images->original &&
            each.images->original->mp4)
            return each;
    ADD_FAILURE() << "the catalogue has no item with an original MP4";
    return {};
}

bool DetailScreen::waitForPlayback(const GifDetailViewController& detail) {
    // Main-loop turns run until the overlay view exists, which the header treats as playback
    // having started.
    return dispatch::mainloop::runUntil([&] { return detail.overlayView() != nullptr; });
}

std::shared_ptr<ui::TextView> DetailScreen::tapAddText(GifDetailViewController& detail) {
    // The add-text button is found as the control sending the add-text action, wherever it sits in
    // the view tree.
    const auto button = controlSending(*detail.view(), GifDetailViewController::addTextAction);
    EXPECT_TRUE(button && driver->tap(*button)) << driver->dump();
    std::shared_ptr<ui::TextView> newest;
    // The last text view in subview order is taken as the newest.
    for (const auto& subview : detail.playerView()->subviews())
        if (auto text = std::dynamic_pointer_cast<ui::TextView>(subview))
            newest = text;
    return newest;
}

void DetailScreen::tapOverlay(GifDetailViewController& detail) {
    const auto player = detail.playerView();
    std::optional<graphics::Point> free;
    // Walks down the column at x = 2 in 4-point steps (2, 6, 10, ...) until the window's hit test
    // there returns the overlay, skipping any text covering the edge.
    for (double y = 2; y < player->bounds().height() && !free; y += 4)
        if (window->hitTest(player->convertToWindow({2, y})) == detail.overlayView())
            free = player->convertToWindow({2, y});
    ASSERT_TRUE(free) << driver->dump();
    EXPECT_EQ(driver->tap(*free), detail.overlayView()) << driver->dump();
}

std::vector<services::AnalyticsEvent> DetailScreen::newEvents() const {
    const auto all = services::AnalyticsClient::shared().loggedEvents();
    // Everything after the count taken in `SetUp`, in logged order; the cast is needed for
    // iterator arithmetic.
    return {all.begin() + static_cast<std::ptrdiff_t>(eventsBefore_), all.end()};
}

Content item(std::optional<std::string> id, std::optional<std::string> title) {
    Content result;
    result.id = std::move(id);
    result.title = std::move(title);
    return result;
}

Content sizedItem(std::optional<std::string> height, std::optional<std::string> width) {
    // Id and title "sized", with an original rendition that has only height and width.
    Content result = item("sized", "sized");
    result.images.emplace();
    result.images->original.emplace();
    result.images->original->height = std::move(height);
    result.images->original->width = std::move(width);
    return result;
}

} // namespace detailtest
