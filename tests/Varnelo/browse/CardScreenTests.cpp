/*
 * End-to-end tests of the card screen. A fixture builds the screen from the registered "Main"
 * storyboard, shows it alone in a window against the demo catalogue server and drives it with an
 * input driver; it lays out the cards on every poll while waiting on the main loop. The tests
 * check the single request the screen makes and what each card in the two sections shows. They
 * also cover the scale effect while scrolling, pinned headers, short pages, failed answers, taps,
 * reuse and release of a card, its loading animation and its drawn texts. The last test calls the
 * static answer handler directly, without the fixture.
 */
#include "../service/RecordingServer.h"
#include "BrowsingSetUp.h"
#include "Varnelo/browse/CardScenes.h"
#include "Varnelo/browse/CardsViewController.h"
#include "Varnelo/browse/GifCardsCollectionReusableView.h"
#include "Varnelo/browse/GifsCollectionViewCell.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "foundation/Console.h"
#include "foundation/TitleCase.h"
#include "render/Canvas.h"
#include "render/Renderer.h"
#include "services/VectorAnimation.h"
#include "ui/Button.h"
#include "ui/InputDriver.h"
#include "ui/LayoutAttributes.h"
#include "ui/Nib.h"
#include "ui/Storyboard.h"
#include "ui/Window.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using varnelo::CardsViewController;
using varnelo::Content;
using varnelo::GifCardsCollectionReusableView;
using varnelo::GifsCollectionViewCell;

// Both sections' index paths, section 0 first, built once at static initialisation; everyCard[0]
// is row 0 of section 0.
const std::vector<ui::IndexPath> everyCard = [] {
    std::vector<ui::IndexPath> paths;
    for (int section = 0; section < 2; ++section)
        for (int row = 0; row < CardsViewController::cardsPerSection; ++row)
            paths.push_back(ui::IndexPath::make(row, section));
    return paths;
}();

// What a card shows, read from its outlets.
struct Shown {
    // nullopt when the label has no text.
    std::optional<std::string> username;
    std::optional<std::string> title;
    std::string playing; // the address the player plays, or ""
};

Shown shownBy(const GifsCollectionViewCell& card) {
    // An empty string when the player has no current item, which is how the tests spot a card that
    // plays nothing.
    const auto item = card.playerLayer()->player()->currentItem();
    return {card.username()->text(), card.gifTitle()->text(),
            item ? item->asset()->url().absoluteString() : std::string()};
}

// How many captured console lines equal the given line exactly.
long count(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

std::shared_ptr<ui::Button> buttonOf(GifsCollectionViewCell& card) {
    // Only direct subviews of the content view are searched; the result is null when none of them
    // is a Button.
    for (const auto& view : card.contentView()->subviews())
        if (auto button = std::dynamic_pointer_cast<ui::Button>(view))
            return button;
    return nullptr;
}

// The card screen as the app's storyboard builds it, alone in a window, against the demo
// catalogue.
class CardScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // registerCardScenes is the addScenes hook, so the storyboard also holds the card screen's
        // scene.
        browsetest::prepareBrowsing(server, serviceUrl, varnelo::registerCardScenes);
    }

    void TearDown() override {
        // The window and the screen go first, so the settle runs out whatever work they leave on
        // the main queue; only then does the server stop.
        window.reset();
        screen.reset();
        testsupport::waitUntilSettled();
        server.stop();
    }

    // Shows the screen; with `waitForPage`, until its page has arrived and the cards were
    // reloaded with it.
    void open(bool waitForPage = true) {
        screen = std::dynamic_pointer_cast<CardsViewController>(
            ui::Storyboard::named("Main")->instantiateViewController("CardsViewController"));
        // A null result means the scene is missing or is not a CardsViewController.
        ASSERT_TRUE(screen);
        window = ui::Window::make();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        cards = screen->gifsCollectionView();
        ASSERT_TRUE(cards);
        // Laying out first makes the visible cells exist before the driver is attached and before
        // any wait.
        cards->layoutIfNeeded();
        driver.emplace(window);
        if (!waitForPage)
            return;
        ASSERT_TRUE(waitFor([this] { return screen->gifs() && cardAt(everyCard[0]); }));
    }

    bool waitFor(const std::function<bool()>& predicate) {
        return dispatch::mainloop::runUntil(
            [&] {
                if (cards)
                    cards->layoutIfNeeded();
                return predicate();
            },
            10.0);
    }

    // The card at the index path once the cards show it, or null when it is not configured.
    std::shared_ptr<GifsCollectionViewCell> scrolledTo(const ui::IndexPath& path) {
        // The scroll is unanimated, so the cells at the new offset are in place as soon as the
        // call returns.
        cards->scrollToItem(path, ui::ScrollPosition::centeredVertically, false);
        return cardAt(path);
    }

    std::shared_ptr<GifsCollectionViewCell> cardAt(const ui::IndexPath& path) const {
        return std::dynamic_pointer_cast<GifsCollectionViewCell>(cards->cellForItem(path));
    }

    std::vector<std::shared_ptr<GifsCollectionViewCell>> visibleCards() const {
        std::vector<std::shared_ptr<GifsCollectionViewCell>> visible;
        for (const auto& cell : cards->visibleCells())
            visible.push_back(std::dynamic_pointer_cast<GifsCollectionViewCell>(cell));
        return visible;
    }

    // Every visible card carries the effect worked out for where it stands now.
    void expectCardsAnimatedWhereTheyStand() const {
        for (const auto& card : visibleCards()) {
            ASSERT_TRUE(card);
            // The card's stored factor must equal what the collection computes for its current
            // place, and its transform must be exactly that uniform scale.
            EXPECT_DOUBLE_EQ(card->cardFactor(), cards->cardFactor(*card));
            EXPECT_EQ(card->transform(),
                      graphics::AffineTransform::scale(card->cardFactor(), card->cardFactor()));
        }
    }

    catalogue::Server server;
    std::optional<testsupport::ScopedEnv> serviceUrl;
    std::shared_ptr<CardsViewController> screen;
    std::shared_ptr<services::CardAnimationCollectionView> cards;
    std::shared_ptr<ui::Window> window;
    std::optional<ui::InputDriver> driver;
};

TEST_F(CardScreen, OneSearchForTrendingFillsRowRWithItemRInBothSections) {
    open();
    // Exactly one request so far: a search for "trending" with limit 85 and no offset parameter.
    const auto requests = server.apiRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/v1/gifs/search");
    EXPECT_EQ(requests[0].params.find("q")->second, "trending");
    EXPECT_EQ(requests[0].params.find("limit")->second, "85");
    EXPECT_EQ(requests[0].params.count("offset"), 0u);

    // The test's own fetch of the same search supplies the expected items; it counts as a second
    // request, which is checked at the end.
    const auto items = browsetest::searchPage("trending");
    ASSERT_GE(items.size(), 6u);
    ASSERT_EQ(screen->gifs()->data->size(), items.size());
    EXPECT_EQ(cards->numberOfSections(), 2);
    for (const auto& path : everyCard) {
        SCOPED_TRACE("section " + std::to_string(path.section) + " row " +
                     std::to_string(path.item));
        EXPECT_EQ(cards->numberOfItems(path.section), 4);
        const auto card = scrolledTo(path);
        ASSERT_TRUE(card);
        // Row r shows item r in both sections, so the second section repeats the first four items.
        const Content& item = items[static_cast<size_t>(path.item)];
        // The video is set up later than the labels, so the test waits until the player has an
        // item.
        ASSERT_TRUE(waitFor([&] { return !shownBy(*card).playing.empty(); }));
        const auto shown = shownBy(*card);
        // The played address must contain the item's id.
        EXPECT_NE(shown.playing.find(*item.id), std::string::npos) << shown.playing;
        // An empty or absent user name leaves the label without text; any other name is shown with
        // an @ in front.
        if (item.username && !item.username->empty())
            EXPECT_EQ(shown.username, "@" + *item.username);
        else
            EXPECT_EQ(shown.username, std::nullopt);
        EXPECT_EQ(shown.title, foundation::titleCased(item.title.value_or("")));
        EXPECT_EQ(card->sectionIndex(), path);
        EXPECT_EQ(card->playerLayer()->aspect(), media::VideoGravity::resizeAspect);
        // A card about to be shown is rounded and clipped.
        EXPECT_EQ(card->layer()->cornerRadius(), CardsViewController::cardCornerRadius);
        EXPECT_TRUE(card->layer()->masksToBounds());
    }
    // Only the test's own search came since, and items past the fourth are never shown.
    EXPECT_EQ(server.apiRequests().size(), 2u);
    for (const auto& card : visibleCards())
        EXPECT_LT(card->sectionIndex()->item, 4);
}

// The demo catalogue's first items are title-cased and all have user names, so this page comes
// from a service that answers otherwise.
TEST_F(CardScreen, TitlesAreTitleCasedAndAnEmptyOrAbsentUserNameLeavesTheNameAlone) {
    // A recording server that answers the search with four hand-written items takes the
    // catalogue's place. The environment is repointed before open, so the screen's request goes to
    // it.
    servicetest::RecordingServer service;
    service.answer("/v1/gifs/search", 200,
                   R"({"data":[)"
                   R"({"id":"c0","title":"happy dance","username":"cat_lover"},)"
                   R"({"id":"c1","title":"SHOUTING cAT","username":""},)"
                   R"({"id":"c2"},)"
                   R"({"id":"c3","title":"mIxEd case WORDS","username":"Zoe"}],)"
                   R"("pagination":{"total_count":4,"count":4,"offset":0},)"
                   R"("meta":{"status":200,"msg":"OK","response_id":"r1"}})");
    serviceUrl.emplace("VARNELO_SERVICE_URL", service.baseUrl());
    open();
    ASSERT_EQ(screen->gifs()->data->size(), 4u);

    struct Case {
        int row;
        std::optional<std::string> username;
        std::string title;
    };
    // Row 1's empty user name and row 2's missing one both leave the name unset, while row 2's
    // missing title shows as empty text rather than none.
    const Case cases[] = {
        {0, "@cat_lover", "Happy Dance"},
        {1, std::nullopt, "Shouting Cat"},
        {2, std::nullopt, ""},
        {3, "@Zoe", "Mixed Case Words"},
    };
    for (int section = 0; section < 2; ++section) {
        for (const auto& expected : cases) {
            SCOPED_TRACE("section " + std::to_string(section) + " row " +
                         std::to_string(expected.row));
            const auto card = scrolledTo(ui::IndexPath::make(expected.row, section));
            ASSERT_TRUE(card);
            EXPECT_EQ(card->sectionIndex(), ui::IndexPath::make(expected.row, section));
            const auto shown = shownBy(*card);
            EXPECT_EQ(shown.username, expected.username);
            EXPECT_EQ(shown.title, expected.title);
        }
    }
}

TEST_F(CardScreen, BeforeTheAnswerTwoSectionsOfFourEmptyCardsShowTheirHeaders) {
    // The request leaves on a later main-queue turn, which the checks below never give it.
    open(false);
    // Checked again at the end: scrolling and reading the cells never give the queue a turn
    // either.
    EXPECT_TRUE(server.apiRequests().empty());
    EXPECT_EQ(cards->numberOfSections(), 2);
    for (const auto& path : everyCard) {
        const auto card = scrolledTo(path);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->username()->text(), std::nullopt);
        EXPECT_EQ(card->gifTitle()->text(), std::nullopt);
        EXPECT_FALSE(card->playerLayer()->player()->currentItem());
        EXPECT_FALSE(card->sectionIndex());
        const auto header =
            std::dynamic_pointer_cast<GifCardsCollectionReusableView>(cards->supplementaryView(
                ui::elementKindSectionHeader, ui::IndexPath::make(0, path.section)));
        ASSERT_TRUE(header);
        // Each header's title comes from cardSectionTitles, picked by its section.
        EXPECT_EQ(header->titleForSection()->text(),
                  varnelo::cardSectionTitles()[static_cast<size_t>(path.section)]);
    }
    EXPECT_EQ(varnelo::cardSectionTitles(), (std::vector<std::string>{"Trending", "Recommended"}));
    EXPECT_FALSE(screen->gifs());
    EXPECT_TRUE(server.apiRequests().empty());
}

TEST_F(CardScreen, CardsAreAnimatedWhenConfiguredShownAndOnEveryScrollStep) {
    open();
    const auto settings = cards->animationSettings;
    // The collection's settings: a linear scale effect down to 0.82.
    EXPECT_EQ(settings.effect, services::CardAnimationEffect::scale);
    EXPECT_DOUBLE_EQ(settings.minimumScale, 0.82);
    EXPECT_EQ(settings.falloff, services::CardAnimationFalloff::linear);
    expectCardsAnimatedWhereTheyStand();
    // A card below the centre is shrunk.
    const auto second = cardAt(ui::IndexPath::make(1, 0));
    ASSERT_TRUE(second);
    EXPECT_LT(second->cardFactor(), 1);

    // A card configured by the data source is animated there, before it is shown.
    auto configured = std::dynamic_pointer_cast<GifsCollectionViewCell>(
        screen->cellForItemAt(*cards, ui::IndexPath::make(3, 1)));
    ASSERT_TRUE(configured);
    EXPECT_DOUBLE_EQ(configured->cardFactor(), cards->cardFactor(*configured));

    std::vector<double> factors;
    // Twelve upward drags of 120 points each, from below the centre to above it, with the check
    // repeated after each drag.
    for (int step = 0; step < 12; ++step) {
        const auto centre = cards->convertToWindow(cards->bounds().center());
        driver->drag({centre.x, centre.y + 60}, {centre.x, centre.y - 60}, 3);
        SCOPED_TRACE("step " + std::to_string(step));
        expectCardsAnimatedWhereTheyStand();
        factors.push_back(second->cardFactor());
    }
    // Sorting puts the smallest and largest factors first and last, so a difference between them
    // means the scale changed at least once.
    std::sort(factors.begin(), factors.end());
    EXPECT_LT(factors.front(), factors.back()) << "the second card's scale never changed";
    // A positive offset shows that the drags really scrolled.
    EXPECT_GT(cards->contentOffset().y, 0);
}

TEST_F(CardScreen, EachSectionHeaderStaysPinnedWhileItsCardsScrollUnderIt) {
    open();
    EXPECT_TRUE(cards->flowLayout()->sectionHeadersPinToVisibleBounds);
    for (int section = 0; section < 2; ++section) {
        SCOPED_TRACE("section " + std::to_string(section));
        // Centring row 2 moves the offset past where the section's header would sit unpinned.
        scrolledTo(ui::IndexPath::make(2, section));
        const auto header =
            cards->supplementaryView(ui::elementKindSectionHeader, ui::IndexPath::make(0, section));
        ASSERT_TRUE(header);
        // A pinned header sits at the top of the visible bounds, which is the content offset; the
        // next check makes sure that offset isn't simply 0.
        EXPECT_DOUBLE_EQ(header->frame().minY(), cards->contentOffset().y);
        EXPECT_GT(cards->contentOffset().y, 0);
    }
}

TEST_F(CardScreen, APageOfTwoItemsLeavesRowsTwoAndThreeEmptyInBothSections) {
    // The next single request is answered with only two items.
    server.failNext(1, catalogue::Fault::shortPage(2));
    open();
    ASSERT_EQ(screen->gifs()->data->size(), 2u);
    // Down and back up again, so cards that showed items are reused for the empty rows.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& path : everyCard) {
            SCOPED_TRACE("pass " + std::to_string(pass) + " section " +
                         std::to_string(path.section) + " row " + std::to_string(path.item));
            const auto card = scrolledTo(path);
            ASSERT_TRUE(card);
            const auto shown = shownBy(*card);
            // Rows 0 and 1 show items 0 and 1. Rows 2 and 3 must be emptied, even when the card on
            // them showed an item before.
            if (path.item < 2) {
                EXPECT_EQ(card->sectionIndex(), path);
                EXPECT_EQ(shown.title, foundation::titleCased(
                                           (*screen->gifs()->data)[static_cast<size_t>(path.item)]
                                               .title.value_or("")));
            } else {
                EXPECT_EQ(shown.username, std::nullopt);
                EXPECT_EQ(shown.title, std::nullopt);
                EXPECT_EQ(shown.playing, "");
            }
        }
    }
}

TEST_F(CardScreen, ACardReusedForAnEmptyRowPlaysNothingWhenItsEarlierItemArrives) {
    server.failNext(1, catalogue::Fault::shortPage(2));
    open();
    // The cards showing the two items have asked for their videos; the answers come on later
    // turns of the main queue, after the scroll below.
    std::vector<std::shared_ptr<GifsCollectionViewCell>> asked;
    for (const auto& card : visibleCards())
        if (card && card->sectionIndex())
            asked.push_back(card);
    ASSERT_FALSE(asked.empty());
    // Scrolling to row 3 of section 0 makes cards leave and come back for rows 2 and 3.
    const auto lastEmptyRow = ui::IndexPath::make(3, 0);
    scrolledTo(lastEmptyRow);
    std::vector<std::shared_ptr<GifsCollectionViewCell>> reused;
    // A card counts as reused when it asked for a video earlier and now sits at an empty row.
    for (const auto& path : {ui::IndexPath::make(2, 0), lastEmptyRow})
        if (const auto card = cardAt(path);
            card && std::find(asked.begin(), asked.end(), card) != asked.end())
            reused.push_back(card);
    ASSERT_FALSE(reused.empty()) << "no card that showed an item came back for an empty row";

    // Lets the pending video answers arrive; a reused card must not start the earlier item's
    // video.
    testsupport::waitUntilSettled();
    for (const auto& card : reused)
        EXPECT_EQ(shownBy(*card).playing, "");
}

TEST_F(CardScreen, AServiceErrorIsPrintedAndLeavesEmptyCardsWithLoopingSpinners) {
    // Captures console output for the rest of the test.
    foundation::Console::Capture console;
    server.failNext(1, catalogue::Fault::httpStatus(500));
    open(false);
    const std::string expected = "The service answered with HTTP status 500.";
    // The error line must appear exactly once.
    ASSERT_TRUE(waitFor([&] { return count(console.lines(), expected) == 1; }));
    EXPECT_FALSE(screen->gifs());
    for (const auto& path : everyCard) {
        const auto card = scrolledTo(path);
        ASSERT_TRUE(card);
        // The card's set-up runs on a later turn; then the spinner loops on past its end.
        dispatch::mainloop::drain();
        dispatch::advance(5);
        const auto shown = shownBy(*card);
        EXPECT_EQ(shown.title, std::nullopt);
        EXPECT_EQ(shown.playing, "");
        const auto spinner = card->spinnerAnimation();
        ASSERT_TRUE(spinner->animation());
        EXPECT_TRUE(spinner->isAnimationPlaying());
        EXPECT_EQ(spinner->loopMode, services::LoopMode::loop);
    }
    // The failure isn't retried: there is still a single request.
    EXPECT_EQ(server.apiRequests().size(), 1u);
}

TEST_F(CardScreen, TappingACardOrItsButtonChangesNothing) {
    open();
    const auto card = cardAt(everyCard[0]);
    ASSERT_TRUE(card);
    ASSERT_TRUE(waitFor([&] { return !shownBy(*card).playing.empty(); }));
    const auto before = shownBy(*card);
    const auto offset = cards->contentOffset();
    // When the tap fails, the driver's dump is printed to help find out why.
    ASSERT_TRUE(driver->tap(*card->playerLayer())) << driver->dump();
    const auto button = buttonOf(*card);
    ASSERT_TRUE(button);
    ASSERT_TRUE(driver->tap(*button)) << driver->dump();
    dispatch::mainloop::drain();
    // The checks that follow confirm that nothing was presented, the root stayed the same, the
    // cards didn't scroll, the card's contents are unchanged and no request went out.
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(window->rootViewController(), screen);
    EXPECT_EQ(cards->contentOffset(), offset);
    const auto after = shownBy(*card);
    EXPECT_EQ(after.username, before.username);
    EXPECT_EQ(after.title, before.title);
    EXPECT_EQ(after.playing, before.playing);
    EXPECT_EQ(server.apiRequests().size(), 1u);

    // The button hands the card's index path to a handler, when one is set.
    std::vector<ui::IndexPath> tapped;
    // Once a handler is set, the same button reports the card's index path, once per tap.
    card->btnTapHandler = [&](const ui::IndexPath& path) { tapped.push_back(path); };
    ASSERT_TRUE(driver->tap(*button));
    EXPECT_EQ(tapped, std::vector<ui::IndexPath>{everyCard[0]});
}

TEST_F(CardScreen, ACardStartsItsSpinnerRoundsThePictureClearsOnReuseAndSaysGoodbye) {
    foundation::Console::Capture console;
    {
        // Made straight from the nib, outside any collection view or screen.
        const auto views = ui::Nib::named(GifsCollectionViewCell::nibName)->instantiate();
        const auto card = std::dynamic_pointer_cast<GifsCollectionViewCell>(views.at(0));
        ASSERT_TRUE(card);
        // The spinner starts on a later main-queue turn, not while the nib is being instantiated.
        EXPECT_FALSE(card->spinnerAnimation()->isAnimationPlaying());
        dispatch::mainloop::drain();
        const auto spinner = card->spinnerAnimation();
        ASSERT_TRUE(spinner->animation());
        EXPECT_TRUE(spinner->isAnimationPlaying());
        const auto picture = card->userPicture();
        // The user picture is a circle: its corner radius is half its height, and it clips to its
        // bounds.
        EXPECT_DOUBLE_EQ(picture->layer()->cornerRadius(), picture->frame().height() / 2);
        EXPECT_GT(picture->layer()->cornerRadius(), 0);
        EXPECT_TRUE(picture->layer()->masksToBounds());

        // A real catalogue item gives the player something to play.
        const auto item = browsetest::searchPage("trending").at(0);
        card->playerLayer()->play(item);
        card->username()->setText("@someone");
        card->gifTitle()->setText("Some Title");
        ASSERT_TRUE(waitFor([&] { return !shownBy(*card).playing.empty(); }));
        // Reuse empties the labels and the player but leaves the spinner running.
        card->prepareForReuse();
        const auto shown = shownBy(*card);
        EXPECT_EQ(shown.username, std::nullopt);
        EXPECT_EQ(shown.title, std::nullopt);
        EXPECT_EQ(shown.playing, "");
        EXPECT_TRUE(spinner->isAnimationPlaying());
        // The card is not gone yet, because the block still holds it.
        EXPECT_EQ(count(console.lines(), GifsCollectionViewCell::goneLine), 0);
    }
    // Leaving the block drops the card and the nib's views; settling runs any queued work before
    // the count.
    testsupport::waitUntilSettled();
    // The card and its player view each say it.
    EXPECT_EQ(count(console.lines(), GifsCollectionViewCell::goneLine), 2);
}

TEST_F(CardScreen, EachCardParsesItsOwnLoadingAnimationOutsideTheSharedCache) {
    std::vector<std::shared_ptr<GifsCollectionViewCell>> made;
    for (int card = 0; card < 2; ++card) {
        const auto views = ui::Nib::named(GifsCollectionViewCell::nibName)->instantiate();
        made.push_back(std::dynamic_pointer_cast<GifsCollectionViewCell>(views.at(0)));
        ASSERT_TRUE(made.back());
    }
    dispatch::mainloop::drain();
    const auto first = made[0]->spinnerAnimation()->animation();
    const auto second = made[1]->spinnerAnimation()->animation();
    ASSERT_TRUE(first && second) << "3088-loading did not load";
    EXPECT_NE(first.get(), second.get()) << "one parse shared by both cards";
    const auto cached =
        services::VectorAnimation::named(GifsCollectionViewCell::spinnerAnimationName);
    ASSERT_TRUE(cached);
    // The same content key shows the same file, parsed into three distinct objects.
    EXPECT_EQ(cached->contentKey(), first->contentKey()) << "the same animation file";
    EXPECT_NE(cached.get(), first.get()) << "the card took the shared cache's parse";
    EXPECT_NE(cached.get(), second.get()) << "the card took the shared cache's parse";
}

TEST_F(CardScreen, TheCardsTextsAreDrawnReadablyOnTheCard) {
    open();
    const auto card = cardAt(everyCard[0]);
    ASSERT_TRUE(card);
    window->layoutIfNeeded();
    const auto bounds = window->bounds();
    // One canvas pixel per point, the size of the window.
    render::Canvas canvas(static_cast<int>(bounds.width()), static_cast<int>(bounds.height()));
    render::Renderer renderer;
    renderer.draw(*window, canvas, 1);
    // Converted with no target view, like the label rectangles below, so all the rectangles
    // compare in the space the canvas was drawn in.
    const auto cardRect = card->convert(card->bounds(), nullptr);
    for (const auto& label : {card->gifTitle(), card->username()}) {
        SCOPED_TRACE(label->text().value_or(""));
        const auto rect = label->convert(label->bounds(), nullptr);
        // Inside the card, between its picture and its button.
        EXPECT_GT(rect.minX(), cardRect.minX());
        EXPECT_LT(rect.maxX(), cardRect.maxX());
        // The label must start to the right of the user picture's right edge.
        EXPECT_GT(rect.minX(),
                  card->userPicture()->convert(card->userPicture()->bounds(), nullptr).maxX());
        int light = 0;
        // Counts pixels in the label's rectangle whose red and green both exceed 0.55; more than
        // 20 means light text was drawn there.
        for (int y = static_cast<int>(rect.minY()); y < static_cast<int>(rect.maxY()); ++y)
            for (int x = static_cast<int>(rect.minX()); x < static_cast<int>(rect.maxX()); ++x)
                if (const auto color = canvas.pixel(x, y); color.r > 0.55 && color.g > 0.55)
                    ++light;
        EXPECT_GT(light, 20);
    }
}

TEST(CardsAnswer, OnlyAPageWithoutAnErrorIsStoredAndEveryErrorIsPrinted) {
    foundation::Console::Capture console;
    const foundation::Error error{"test", 1, "the answer failed"};
    const varnelo::GifContent page{.data = std::vector<Content>{Content{.id = "a"}}};
    const auto screen = CardsViewController::make();
    // An empty weak pointer, which plays the part of a screen that has already been released.
    const std::weak_ptr<CardsViewController> gone;

    // With no error, nothing is stored for a released screen, and nothing at all when there is no
    // page.
    CardsViewController::handleGifs(gone, page, std::nullopt);
    CardsViewController::handleGifs(gone, std::nullopt, std::nullopt);
    CardsViewController::handleGifs(screen, std::nullopt, std::nullopt);
    // A page that comes with an error is not stored, and the error is printed.
    CardsViewController::handleGifs(screen, page, error);
    EXPECT_FALSE(screen->gifs());
    // The error is printed even when the screen is gone, which makes two printed lines in all.
    CardsViewController::handleGifs(gone, std::nullopt, error);
    EXPECT_EQ(console.lines(), std::vector<std::string>(2, error.description));

    // Only a page with no error is stored, and only on a live screen.
    CardsViewController::handleGifs(screen, page, std::nullopt);
    ASSERT_TRUE(screen->gifs());
    EXPECT_EQ(screen->gifs()->data->at(0).id, "a");
    // Empties the main queue before the screen is released at the end of the test.
    dispatch::mainloop::drain();
}

} // namespace
