/*
 * Drives the upload scene's related-previews row end to end. The fixture builds the scene from the
 * Main storyboard against a local catalogue server, puts it alone in a key window, and pulls out
 * the table, its first row and that row's collection view of previews. Tests step the main queue
 * and the test clock by hand. They check the single search the row sends on waking, the shared
 * progress overlay it shows and lifts, preview playback and fade-in, taps, empty and failed
 * answers, and the drawn scene. TearDown releases the views before it dismisses the process-wide
 * overlay and runs out its fade, so no case leaves the overlay for the next.
 */
#include "../browse/BrowsingSetUp.h"
#include "Varnelo/browse/UploadGifScene.h"
#include "Varnelo/browse/UploadGifViewController.h"
#include "Varnelo/detail/CommentsTableViewCell.h"
#include "Varnelo/detail/GifActionsCollectionViewCell.h"
#include "Varnelo/detail/GifContentTableViewCell.h"
#include "Varnelo/detail/GifTagsCollectionViewCell.h"
#include "Varnelo/detail/RelatedGifsCollectionViewCell.h"
#include "Varnelo/detail/RelatedGifsTableViewCell.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "foundation/Console.h"
#include "render/Canvas.h"
#include "render/Renderer.h"
#include "services/ProgressOverlay.h"
#include "support/TestSupport.h"
#include "ui/InputDriver.h"
#include "ui/Storyboard.h"
#include "ui/TableView.h"
#include "ui/Window.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using services::ProgressOverlay;
using varnelo::Content;
using varnelo::RelatedGifsCollectionViewCell;
using varnelo::RelatedGifsTableViewCell;

// Returns the animation the view's layer holds under the key, or null when there is none or it is
// not a BasicAnimation. The tests use it to read the opacity fade recorded on a preview cell.
std::shared_ptr<ui::BasicAnimation> recorded(const ui::View& view, const std::string& key) {
    return std::dynamic_pointer_cast<ui::BasicAnimation>(view.layer()->animation(key));
}

// The upload scene as the app's storyboard builds it, alone in a window, against the demo
// catalogue.
class RelatedRow : public ::testing::Test {
protected:
    void SetUp() override {
        // Hands the fixture's server and environment slot to the shared browsing setup, along with
        // the upload scene's registration function, so the storyboard can build the scene.
        browsetest::prepareBrowsing(server, serviceUrl, varnelo::registerUploadGifScene);
    }

    // The overlay serves the whole program: nothing a case showed may still be up for the next.
    void TearDown() override {
        // Order matters here. The views are released and outstanding work settles first. The
        // overlay is then dismissed, the queue drained so any queued overlay change runs, and the
        // clock moved just past the fade so the overlay has fully gone before the server stops.
        window.reset();
        screen.reset();
        testsupport::waitUntilSettled();
        overlay->dismiss();
        dispatch::mainloop::drain();
        dispatch::advance(ProgressOverlay::fadeDuration + 0.01);
        server.stop();
    }

    // Builds a fresh upload scene on each call. EachWokenRowSendsItsOwnRequest calls it a second
    // time for a copy that never enters a window.
    std::shared_ptr<ui::ViewController> instantiate() {
        return ui::Storyboard::named("Main")->instantiateViewController(
            varnelo::UploadGifViewController::sceneIdentifier);
    }

    // Lays the new scene out in a key window, which creates the table's first row. Each lookup is
    // asserted, so a missing piece is a fatal failure here instead of a null dereference later.
    // The input driver is made last, because it is bound to the finished window.
    void open() {
        screen = instantiate();
        ASSERT_TRUE(std::dynamic_pointer_cast<varnelo::UploadGifViewController>(screen));
        window = ui::Window::make();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        // The table is taken as the screen view's first subview, and the related row as row 0 of
        // section 0.
        table = std::dynamic_pointer_cast<ui::TableView>(screen->view()->subviews().at(0));
        ASSERT_TRUE(table);
        row = std::dynamic_pointer_cast<RelatedGifsTableViewCell>(table->cellForRow({0, 0}));
        ASSERT_TRUE(row);
        previews = row->collectionView();
        ASSERT_TRUE(previews);
        driver.emplace(window);
    }

    // Runs the main loop until the predicate holds or the hang ceiling passes, and returns whether
    // it held. Layout is forced on every poll, so cells made by a reload exist before the
    // predicate looks. The window check lets a test that dropped its window keep polling.
    bool waitFor(const std::function<bool()>& predicate) {
        return dispatch::mainloop::runUntil(
            [&] {
                if (window)
                    window->layoutIfNeeded();
                return predicate();
            },
            testsupport::hangCeiling);
    }

    // Waits for the page and the queued reload that shows it.
    void waitForPreviews() {
        // relatedGifs gains a value once the answer is stored. The drain then runs the reload
        // queued on the main queue, and the layout creates the preview cells.
        ASSERT_TRUE(waitFor([&] { return row->relatedGifs().has_value(); }));
        dispatch::mainloop::drain();
        window->layoutIfNeeded();
    }

    std::shared_ptr<RelatedGifsCollectionViewCell> previewAt(int item) const {
        return std::dynamic_pointer_cast<RelatedGifsCollectionViewCell>(
            previews->cellForItem(ui::IndexPath::make(item, 0)));
    }

    // Counts recorded API calls to the search path whose q parameter equals the term exactly.
    // Calls without a q parameter are not counted.
    long searchesFor(const std::string& term) const {
        const auto requests = server.apiRequests();
        return std::count_if(requests.begin(), requests.end(), [&](const auto& request) {
            const auto query = request.params.find("q");
            return request.path == "/v1/gifs/search" && query != request.params.end() &&
                   query->second == term;
        });
    }

    const services::ProgressOverlayState& overlayState() const { return overlay->state(); }

    catalogue::Server server;
    std::optional<testsupport::ScopedEnv> serviceUrl;
    // A reference to the single shared overlay, so every case and TearDown act on the same object.
    const std::shared_ptr<ProgressOverlay>& overlay = ProgressOverlay::shared();
    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<RelatedGifsTableViewCell> row;
    std::shared_ptr<ui::CollectionView> previews;
    // Optional because the driver is bound to a window, and the window exists only after open.
    std::optional<ui::InputDriver> driver;
};

TEST_F(RelatedRow, WakingSearchesFunnyOnceUnderTheOverlayThenShowsThePageAndLiftsItASecondLater) {
    open();
    // Right after open the row has asked but has no answer yet, so the collection view is empty.
    EXPECT_EQ(previews->numberOfItems(0), 0) << "nothing before the answer";
    EXPECT_FALSE(overlayState().isVisible) << "the overlay waits for the main queue";
    // Draining runs the queued show. The show must carry the row's loading status and a black
    // mask.
    dispatch::mainloop::drain();
    EXPECT_TRUE(overlayState().isVisible);
    EXPECT_EQ(overlayState().status, RelatedGifsTableViewCell::loadingStatus);
    EXPECT_EQ(overlay->settings().maskType, services::ProgressOverlayMaskType::black);

    waitForPreviews();
    // Exactly one call is expected: a search for funny with a limit of 85.
    const auto requests = server.apiRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/v1/gifs/search");
    EXPECT_EQ(requests[0].params.find("q")->second, "funny");
    EXPECT_EQ(requests[0].params.find("limit")->second, "85");

    // searchPage gives the catalogue's own page for the term, so the item count is checked against
    // the server's data and not against a fixed number.
    const auto items = browsetest::searchPage("funny");
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(previews->numberOfSections(), 1);
    EXPECT_EQ(previews->numberOfItems(0), static_cast<int>(items.size()));
    ASSERT_EQ(row->relatedGifs()->data->size(), items.size());

    // The overlay goes 1.0 s after the reload, on the main clock.
    EXPECT_TRUE(overlayState().isVisible);
    // The deadline is taken from the clock after the reload. With a 1.0 s delay, stepping 0.99 s
    // must leave the overlay up, and stepping the last 0.01 s must lift it.
    const double deadline = dispatch::clock().now() + RelatedGifsTableViewCell::overlayHideDelay;
    dispatch::advance(RelatedGifsTableViewCell::overlayHideDelay - 0.01);
    EXPECT_TRUE(overlayState().isVisible);
    dispatch::advance(deadline - dispatch::clock().now());
    EXPECT_FALSE(overlayState().isVisible);
}

TEST_F(RelatedRow, EachPreviewPlaysItsItemRoundedClippedAndFadesIn) {
    open();
    waitForPreviews();
    // Copied so that each visible preview's playing URL can be matched against the id at its own
    // index.
    const auto items = *row->relatedGifs()->data;
    const auto visible = previews->indexPathsForVisibleItems();
    // At least two visible previews are required, so the loop checks more than one cell.
    ASSERT_GE(visible.size(), 2u);
    for (const auto& path : visible) {
        SCOPED_TRACE("item " + std::to_string(path.item));
        const auto preview = previewAt(path.item);
        ASSERT_TRUE(preview);
        const auto player = preview->gifPlayer();
        ASSERT_TRUE(player);
        EXPECT_EQ(player->aspect(), media::VideoGravity::resizeAspectFill);
        EXPECT_EQ(player->layer()->cornerRadius(), RelatedGifsTableViewCell::previewCornerRadius);
        EXPECT_TRUE(player->clipsToBounds());
        // The player gets its item some time after the cell appears, so the loop waits for it
        // before reading the URL.
        ASSERT_TRUE(waitFor([&] { return player->player()->currentItem() != nullptr; }));
        const auto playing = player->player()->currentItem()->asset()->url().absoluteString();
        // The playing URL must contain the id of the item at the same index, which ties each cell
        // to its own data.
        EXPECT_NE(playing.find(*items[static_cast<size_t>(path.item)].id), std::string::npos)
            << playing;

        // The cell ends fully opaque, while its layer keeps the 0-to-1 opacity animation with the
        // row's fade-in duration.
        EXPECT_EQ(preview->alpha(), 1);
        const auto fade = recorded(*preview, "opacity");
        ASSERT_TRUE(fade);
        EXPECT_EQ(std::get<double>(*fade->fromValue), 0);
        EXPECT_EQ(std::get<double>(*fade->toValue), 1);
        EXPECT_EQ(fade->timing.duration, RelatedGifsTableViewCell::fadeInDuration);
    }
}

TEST_F(RelatedRow, APreviewFadesInAgainWhenItScrollsBackIntoView) {
    open();
    waitForPreviews();
    // More than ten items are required, so scrolling to the last one can take item 0 out of view,
    // which the first check after the scroll confirms.
    ASSERT_GT(previews->numberOfItems(0), 10);
    // The first fade's start time is kept. The clock then moves a second, so a fresh fade must
    // begin at a different time.
    const auto firstFade = previewAt(0)->layer()->animationStart("opacity");
    dispatch::advance(1.0);

    previews->scrollToItem(ui::IndexPath::make(previews->numberOfItems(0) - 1, 0),
                           ui::ScrollPosition::right, false);
    window->layoutIfNeeded();
    // Off screen, the collection view returns no cell for item 0.
    EXPECT_FALSE(previewAt(0));
    previews->scrollToItem(ui::IndexPath::make(0, 0), ui::ScrollPosition::left, false);
    window->layoutIfNeeded();
    const auto preview = previewAt(0);
    ASSERT_TRUE(preview);
    const auto fade = recorded(*preview, "opacity");
    ASSERT_TRUE(fade);
    EXPECT_EQ(std::get<double>(*fade->fromValue), 0);
    EXPECT_EQ(fade->timing.duration, RelatedGifsTableViewCell::fadeInDuration);
    // The new fade must start at the present clock time, not at the time of the first fade.
    EXPECT_EQ(preview->layer()->animationStart("opacity"), dispatch::clock().now());
    EXPECT_NE(preview->layer()->animationStart("opacity"), firstFade);
}

TEST_F(RelatedRow, ATapHandsTheItemToTheHandlerAndDoesNothingWithoutOne) {
    open();
    waitForPreviews();
    // The dimming overlay takes every touch until it has gone.
    dispatch::advance(RelatedGifsTableViewCell::overlayHideDelay + ProgressOverlay::fadeDuration +
                      0.01);
    // With the overlay gone and no handler set, a tap on a preview must neither replace the root
    // nor present anything.
    const auto preview = previewAt(1);
    ASSERT_TRUE(preview);
    // On a failed tap, the driver's dump is printed to show what received the touch.
    ASSERT_TRUE(driver->tap(*preview)) << driver->dump();
    dispatch::mainloop::drain();
    EXPECT_EQ(window->rootViewController(), screen);
    EXPECT_FALSE(screen->presentedViewController());

    std::vector<Content> tapped;
    // With a handler set, one tap passes exactly one item, and that item must equal the row's data
    // at the tapped index.
    row->relatedGifDidTap = [&](Content item) { tapped.push_back(std::move(item)); };
    ASSERT_TRUE(driver->tap(*previewAt(2)));
    ASSERT_EQ(tapped.size(), 1u);
    EXPECT_EQ(tapped[0], row->relatedGifs()->data->at(2));
}

TEST_F(RelatedRow, AnEmptyPageShowsNoItemsAndStillLiftsTheOverlayASecondLater) {
    // The server answers the row's search with a page of zero items.
    server.failNext(1, catalogue::Fault::shortPage(0));
    open();
    waitForPreviews();
    // An empty page still stores data, unlike a failed search. The overlay follows the same
    // one-second lift as a full page.
    ASSERT_TRUE(row->relatedGifs()->data);
    EXPECT_TRUE(row->relatedGifs()->data->empty());
    EXPECT_EQ(previews->numberOfItems(0), 0);
    EXPECT_TRUE(overlayState().isVisible);
    dispatch::advance(RelatedGifsTableViewCell::overlayHideDelay + 0.01);
    EXPECT_FALSE(overlayState().isVisible);
}

TEST_F(RelatedRow, AFailedSearchIsPrintedAndLiftsTheOverlayAtOnce) {
    // Console output is captured, so the printed error line can be counted.
    foundation::Console::Capture console;
    server.failNext(1, catalogue::Fault::httpStatus(500));
    open();
    // The row is expected to print exactly this line once for a 500 answer.
    const std::string expected = "The service answered with HTTP status 500.";
    ASSERT_TRUE(waitFor([&] {
        const auto lines = console.lines();
        return std::count(lines.begin(), lines.end(), expected) == 1;
    }));
    dispatch::mainloop::drain();
    // After a failure the overlay is already down with no clock advance, relatedGifs holds
    // nothing, and no second request is sent.
    EXPECT_FALSE(overlayState().isVisible) << "no clock time has passed";
    EXPECT_FALSE(row->relatedGifs());
    EXPECT_EQ(previews->numberOfItems(0), 0);
    EXPECT_EQ(server.apiRequests().size(), 1u);
}

TEST_F(RelatedRow, TheLiftLeavesAnOverlayShownLaterBySomeoneElse) {
    foundation::Console::Capture console;
    server.failNext(1, catalogue::Fault::httpStatus(500));
    open();
    // Another client shows its own status before the failing answer arrives.
    overlay->show("Saving...");
    ASSERT_TRUE(waitFor([&] { return !console.lines().empty(); }));
    dispatch::mainloop::drain();
    // Five seconds is well past the row's one-second hide delay. The other client's overlay and
    // status must still be showing.
    dispatch::advance(5);
    EXPECT_TRUE(overlayState().isVisible);
    EXPECT_EQ(overlayState().status, "Saving...");
}

TEST_F(RelatedRow, ARowGoneBeforeTheAnswerStillLiftsItsOverlay) {
    open();
    // The weak pointer shows that the row is destroyed once every strong reference here has been
    // dropped.
    const std::weak_ptr<RelatedGifsTableViewCell> gone = row;
    row.reset();
    previews.reset();
    table.reset();
    driver.reset();
    window.reset();
    screen.reset();
    // The window's queued end of the appearance lets go of the screen; the answer comes after.
    dispatch::mainloop::drain();
    ASSERT_TRUE(gone.expired());
    // The request still reaches the server after the row has gone. The overlay must then be lifted
    // by main-loop work alone, with the clock still.
    ASSERT_TRUE(waitFor([&] { return server.apiRequests().size() == 1; }));
    EXPECT_TRUE(waitFor([&] { return !overlayState().isVisible; }))
        << "lifted without the clock moving";
}

TEST_F(RelatedRow, EachWokenRowSendsItsOwnRequest) {
    open();
    // A second scene that is only loaded, and never placed in a window, still wakes its row and
    // searches.
    auto second = instantiate();
    second->loadViewIfNeeded();
    // Both searches must arrive. waitForPreviews then concerns only the row on screen, and the
    // total stays at two calls.
    ASSERT_TRUE(waitFor([&] { return searchesFor("funny") == 2; }));
    waitForPreviews();
    EXPECT_EQ(server.apiRequests().size(), 2u);
    // Nothing asks again: not the reload, not a reuse of the table, not a second layout.
    table->reloadData();
    window->layoutIfNeeded();
    dispatch::mainloop::drain();
    EXPECT_EQ(searchesFor("funny"), 2);
}

TEST_F(RelatedRow, TheSceneHoldsItsStaticRowsAndCellsWokenAndStyled) {
    open();
    dispatch::mainloop::drain();
    ASSERT_TRUE(table->hasStaticRows());
    // The scene's table holds exactly three static rows: the related previews, a comment and the
    // content.
    ASSERT_EQ(table->numberOfRows(0), 3);
    const auto comment =
        std::dynamic_pointer_cast<varnelo::CommentsTableViewCell>(table->cellForRow({0, 1}));
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->readMoreBtn()->alpha(), 1) << "the scene's comment is cut off";
    const auto thumbnail = comment->userThumbnail();
    // The thumbnail is round: its corner radius is half its frame height.
    EXPECT_EQ(thumbnail->layer()->cornerRadius(), thumbnail->frame().height() / 2);
    const auto content =
        std::dynamic_pointer_cast<varnelo::GifContentTableViewCell>(table->cellForRow({0, 2}));
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->gifPlayer());

    // The screen view's second subview holds the tags cell and the actions cell, in that order.
    const auto container = screen->view()->subviews().at(1);
    ASSERT_EQ(container->subviews().size(), 2u);
    const auto tags =
        std::dynamic_pointer_cast<varnelo::GifTagsCollectionViewCell>(container->subviews()[0]);
    ASSERT_TRUE(tags);
    const auto inner = tags->collectionView();
    ASSERT_TRUE(inner);
    // The tags cell's inner collection view is left without a data source.
    EXPECT_FALSE(inner->dataSource());
    const auto actions =
        std::dynamic_pointer_cast<varnelo::GifActionsCollectionViewCell>(container->subviews()[1]);
    ASSERT_TRUE(actions);
    const auto picture = actions->userImage();
    // The user picture is square, rounded to a circle, and its layer masks to that shape.
    EXPECT_EQ(picture->frame().width(), picture->frame().height());
    EXPECT_EQ(picture->layer()->cornerRadius(), picture->frame().height() / 2);
    EXPECT_TRUE(picture->layer()->masksToBounds());
}

// Draws the scene once the previews play; the comment is drawn cut off with the button showing.
// VARNELO_SCENE_PNG names a file to keep the picture in, for a look by eye.
TEST_F(RelatedRow, TheDrawnSceneShowsTheCutOffCommentWithItsReadMoreButton) {
    open();
    waitForPreviews();
    // Moves past the overlay's hide delay, so the dimming overlay is lifted before the scene is
    // drawn.
    dispatch::advance(RelatedGifsTableViewCell::overlayHideDelay + 1);
    const auto comment =
        std::dynamic_pointer_cast<varnelo::CommentsTableViewCell>(table->cellForRow({0, 1}));
    ASSERT_TRUE(comment);
    window->layoutIfNeeded();
    const auto bounds = window->bounds();
    // The canvas is sized to the window's bounds in whole points, so window coordinates index its
    // pixels.
    render::Canvas canvas(static_cast<int>(bounds.width()), static_cast<int>(bounds.height()));
    render::Renderer renderer;
    renderer.draw(*window, canvas, 1);
    // A player's picture is decoded when first drawn; it arrives for the next frame.
    for (const auto& path : previews->indexPathsForVisibleItems()) {
        const auto layer = previewAt(path.item)->gifPlayer()->avLayer();
        ASSERT_TRUE(waitFor([&] { return layer->currentPicture().has_value(); }));
    }
    renderer.draw(*window, canvas, 1);
    // The picture is written only when the variable is set. A failed write fails the test.
    if (const char* path = std::getenv("VARNELO_SCENE_PNG")) {
        ASSERT_TRUE(canvas.writePng(path).ok());
    }

    const auto button = comment->readMoreBtn();
    // The button's bounds are converted to window coordinates to give the pixel rectangle to scan.
    const auto rect = button->convert(button->bounds(), nullptr);
    int pink = 0;
    // Counts pixels with red above 0.6 and green below 0.5 inside the button. More than 20 shows
    // that the title was drawn there.
    for (int y = static_cast<int>(rect.minY()); y < static_cast<int>(rect.maxY()); ++y)
        for (int x = static_cast<int>(rect.minX()); x < static_cast<int>(rect.maxX()); ++x)
            if (const auto color = canvas.pixel(x, y); color.r > 0.6 && color.g < 0.5)
                ++pink;
    EXPECT_GT(pink, 20) << "the read-more title is drawn";
}

} // namespace
