/*
 * Checks the detail screen's favourite button against the favourites store, both in memory and in
 * the SQLite file. Each case opens a detail screen from the shared fixture and toggles the
 * favourite by a tap or a direct call. It then compares the button image, the layer's pulse
 * animation, the haptic log, the favourite analytics events and the fixture's handler count with
 * what the store did. Failure cases corrupt the store file or hold a write open, so that the
 * toggle can be seen changing nothing but the report. The last part stores items with full, empty
 * and partial renditions and checks each stored property, its timestamp format and its raw row.
 */
#include "DetailFixture.h"
#include "Varnelo/store/LocalDataManager.h"
#include "Varnelo/store/LocalGif.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "foundation/Iso8601.h"
#include "graphics/Image.h"
#include "platform/persistence/SqliteShell.h"
#include "ui/FeedbackGenerator.h"

#include <chrono>
#include <fstream>

namespace detailtest {
namespace {

using testsupport::fileBytes;
using testsupport::sqlite3Output;
using varnelo::Content;
using varnelo::FixedHeight;
using varnelo::GifDetailViewController;
using varnelo::LocalDataManager;
using varnelo::LocalGif;

// A fixed column order, so each `sqlite3Output` row can be compared with a single expected string.
constexpr const char* storedColumns =
    "SELECT id, type, url, userID, source, rating, title, score, width, mp4, mp4FixedWidth, "
    "mp4Size, height, collectionHeight, synched FROM LocalGif";

std::vector<LocalGif> storedFavourites() {
    return LocalDataManager::getObjects<LocalGif>();
}

class FavoriteToggle : public DetailScreen {
protected:
    std::shared_ptr<ui::Button> button(const GifDetailViewController& detail) {
        return detail.favoriteButton();
    }
    bool shows(const GifDetailViewController& detail, const char* image) {
        // `Image::named` answers the same object for a name, so pointer equality says which image
        // is shown.
        return button(detail)->image(ui::ControlState::normal) == graphics::Image::named(image);
    }
    bool pulsing(const GifDetailViewController& detail) {
        // A pulse is in progress exactly while the layer has an animation under "pulse".
        return button(detail)->layer()->animation("pulse") != nullptr;
    }
    // Only favourite events since the case began; other events logged by the screen are ignored.
    std::vector<services::AnalyticsEvent> favouriteEvents() const {
        std::vector<services::AnalyticsEvent> found;
        for (auto& event : newEvents())
            if (event.name == GifDetailViewController::favoritedEvent)
                found.push_back(event);
        return found;
    }
    static services::AnalyticsEvent favourited(const std::string& title) {
        return {GifDetailViewController::favoritedEvent, {{"gif_title", title}}};
    }
    // Stores a favourite for the id the way an earlier visit would have.
    static void storeFavourite(const std::string& id) {
        LocalGif stored;
        stored.id = id;
        stored.type = "gif";
        // ASSERT is allowed here because the helper returns void.
        ASSERT_TRUE(LocalDataManager::save(std::vector{stored}, true));
    }
    // The toggle's outcome when the store did not change: the button as stored, no pulse nor
    // haptic, and still one event and one handler call.
    void expectOnlyReported(const GifDetailViewController& detail, const char* image,
                            const std::string& title) {
        EXPECT_TRUE(shows(detail, image));
        EXPECT_FALSE(pulsing(detail));
        EXPECT_TRUE(ui::HapticLog::events().empty());
        EXPECT_EQ(favouriteEvents(), std::vector{favourited(title)});
        EXPECT_EQ(handlerCalls, 1);
    }
};

// An item with no title is reported with "undefined" as its title.
TEST_F(FavoriteToggle, TheButtonAddsThenRemovesTheFavourite) {
    const struct {
        const char* name;
        std::optional<std::string> title;
        std::string logged;
    } cases[] = {{"titled", "A title", "A title"}, {"untitled", std::nullopt, "undefined"}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Cases share one fixture, so counts and the haptic log are reset per case.
        handlerCalls = 0;
        ui::HapticLog::clear();
        // `newEvents` counts from the fixture's start, so each case notes where its own events
        // begin.
        const size_t eventsBefore = favouriteEvents().size();
        auto detail = open(item(each.name, each.title));
        ASSERT_TRUE(shows(*detail, "love"));

        // Adding a favourite stores it, shows "loved", starts a pulse and gives one heavy impact
        // haptic.
        EXPECT_TRUE(driver->tap(*button(*detail)));
        EXPECT_TRUE(detail->isFavorite());
        EXPECT_EQ(storedFavourites().size(), 1u);
        EXPECT_TRUE(shows(*detail, "loved"));
        EXPECT_TRUE(pulsing(*detail));
        ASSERT_EQ(ui::HapticLog::events().size(), 1u);
        EXPECT_EQ(ui::HapticLog::events()[0].kind, ui::HapticEvent::Kind::impact);
        EXPECT_EQ(ui::HapticLog::events()[0].impactStyle, ui::ImpactStyle::heavy);
        EXPECT_EQ(handlerCalls, 1);

        // Advancing one second lets the pulse end before the second tap, so its absence afterwards
        // means the removal started none.
        dispatch::advance(1);
        dispatch::mainloop::drain();
        ASSERT_FALSE(pulsing(*detail));
        EXPECT_TRUE(driver->tap(*button(*detail)));
        EXPECT_FALSE(detail->isFavorite());
        EXPECT_TRUE(storedFavourites().empty());
        // Reads the file directly, so the removal must have reached disk.
        EXPECT_EQ(sqlite3Output(storeFile, "SELECT count(*) FROM LocalGif"), "0\n");
        EXPECT_TRUE(shows(*detail, "love"));
        EXPECT_FALSE(pulsing(*detail));
        // Removing adds no haptic; the count is still the one from adding.
        EXPECT_EQ(ui::HapticLog::events().size(), 1u);
        EXPECT_EQ(handlerCalls, 2);

        const auto events = favouriteEvents();
        ASSERT_EQ(events.size(), eventsBefore + 2);
        EXPECT_EQ(events[eventsBefore], favourited(each.logged));
        EXPECT_EQ(events[eventsBefore + 1], favourited(each.logged));
        // Dismissed at once so the next case can present from a free presenter.
        detail->dismiss(false);
        dispatch::mainloop::drain();
    }
}

TEST_F(FavoriteToggle, AStoredFavouriteShowsAsLovedAndIsRemoved) {
    // Stored before the screen opens, so the button shows "loved" from the start.
    storeFavourite("kept");
    auto detail = open(item("kept", "Kept"));
    EXPECT_TRUE(shows(*detail, "loved"));
    detail->toggleFavorite();
    expectOnlyReported(*detail, "love", "Kept");
    EXPECT_TRUE(storedFavourites().empty());
}

TEST_F(FavoriteToggle, WithoutAnItemOrAnIdNothingHappens) {
    // With no item, or an item with no id, nothing happens at all: no event and no handler call,
    // unlike the empty-id case.
    for (const auto& gif : {std::optional<Content>(), std::optional(item(std::nullopt, "No id"))}) {
        SCOPED_TRACE(gif ? "no id" : "no item");
        auto detail = open(gif);
        detail->toggleFavorite();
        // The like action with a null sender behaves like a direct toggle.
        detail->likeButtonDidTap(nullptr);
        EXPECT_TRUE(storedFavourites().empty());
        EXPECT_TRUE(shows(*detail, "love"));
        EXPECT_FALSE(pulsing(*detail));
        EXPECT_TRUE(ui::HapticLog::events().empty());
        EXPECT_TRUE(favouriteEvents().empty());
        EXPECT_EQ(handlerCalls, 0);
        detail->dismiss(false);
        dispatch::mainloop::drain();
    }
}

// An empty id is refused by the store, yet the tap is still reported and the handler still runs.
TEST_F(FavoriteToggle, AnEmptyIdIsNeverStoredButTheTapIsReported) {
    auto detail = open(item("", "Empty"));
    detail->toggleFavorite();
    EXPECT_TRUE(storedFavourites().empty());
    EXPECT_EQ(sqlite3Output(storeFile, "SELECT count(*) FROM LocalGif"), "0\n");
    expectOnlyReported(*detail, "love", "Empty");
}

TEST_F(FavoriteToggle, AFailedSaveChangesNothing) {
    // Closed first so the file can be replaced by bytes that are not a database.
    LocalDataManager::closeRealm();
    std::ofstream(storeFile, std::ios::binary) << std::string(4096, '\x13') << "not a database";
    const std::string before = fileBytes(storeFile);
    auto detail = open(item("a", "Refused"));
    ASSERT_TRUE(shows(*detail, "love"));

    detail->toggleFavorite();
    expectOnlyReported(*detail, "love", "Refused");
    // The failed save leaves the file byte for byte as it was.
    EXPECT_EQ(fileBytes(storeFile), before);
}

TEST_F(FavoriteToggle, AFailedDeleteKeepsTheFavourite) {
    storeFavourite("kept");
    auto detail = open(item("kept", "Kept"));
    ASSERT_TRUE(shows(*detail, "loved"));
    // A write the store is already in refuses deletes.
    const auto realm = LocalDataManager::realm();
    ASSERT_TRUE(realm);
    // A write already open on the same store makes the delete fail.
    ASSERT_TRUE((*realm)->beginWrite());

    detail->toggleFavorite();
    (*realm)->cancelWrite();
    expectOnlyReported(*detail, "loved", "Kept");
    EXPECT_TRUE(detail->isFavorite());
    // The row is still on disk.
    EXPECT_EQ(sqlite3Output(storeFile, "SELECT id FROM LocalGif"), "kept\n");
}

// ---- What is stored -----------------------------------------------------------------------

FixedHeight rendition(std::map<std::string, std::string> fields) {
    // Each field name picks a member to fill; any name other than url, width, height or mp4 fills
    // `mp4Size`.
    FixedHeight result;
    for (const auto& [name, value] : fields) {
        std::optional<std::string> FixedHeight::*member = name == "url"      ? &FixedHeight::url
                                                          : name == "width"  ? &FixedHeight::width
                                                          : name == "height" ? &FixedHeight::height
                                                          : name == "mp4"    ? &FixedHeight::mp4
                                                                          : &FixedHeight::mp4Size;
        result.*member = value;
    }
    return result;
}

// Where the full item's video would be: a loopback port nothing listens on, so the player's
// attempt fails at once.
const std::string& fullMp4() {
    // Static, so the port is chosen once and every call, including the expected rows, gives the
    // same address.
    static const std::string address =
        "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()) + "/full.mp4";
    return address;
}

// Every field the store reads is set, including all three renditions.
Content fullItem() {
    Content gif = item("full", "Full");
    gif.score = 2.5;
    gif.rating = "pg";
    gif.type = "sticker";
    gif.images.emplace();
    gif.images->original = rendition({{"url", "https://o/full.gif"},
                                      {"height", "480"},
                                      {"width", "640"},
                                      {"mp4", fullMp4()},
                                      {"mp4Size", "1234"}});
    gif.images->fixedHeight =
        rendition({{"height", "200"}, {"width", "266"}, {"mp4", "https://o/fh.mp4"}});
    gif.images->fixedWidth = rendition({{"width", "200"}, {"height", "150"}});
    return gif;
}

Content emptyRenditions() {
    // Renditions that exist but are empty are stored exactly as if there were no images.
    Content gif = item("hollow");
    gif.images.emplace();
    gif.images->original.emplace();
    gif.images->fixedHeight.emplace();
    gif.images->fixedWidth.emplace();
    return gif;
}

Content partial() {
    // Only the original's url and the fixed-height rendition's mp4 are set.
    Content gif = item("partial", "Partial");
    gif.images.emplace();
    gif.images->original = rendition({{"url", "https://o/p.gif"}});
    gif.images->fixedHeight = rendition({{"mp4", "https://o/p-fh.mp4"}});
    return gif;
}

// `sizes` holds, in order, height, collectionHeight, width, mp4 and mp4Size.
LocalGif expected(std::string id, std::string type, std::string url, std::string rating,
                  std::string title, double score, std::vector<std::string> sizes,
                  std::string mp4FixedWidth) {
    LocalGif result;
    result.id = std::move(id);
    result.type = std::move(type);
    result.url = std::move(url);
    result.rating = std::move(rating);
    result.title = std::move(title);
    result.score = score;
    result.height = sizes[0];
    // In the full case this is "480", the original rendition's height.
    result.collectionHeight = sizes[1];
    result.width = sizes[2];
    result.mp4 = sizes[3];
    result.mp4Size = sizes[4];
    // In both cases that set it, this comes from the fixed-height rendition's mp4.
    result.mp4FixedWidth = std::move(mp4FixedWidth);
    return result;
}

TEST_F(FavoriteToggle, StoresEachPropertyFromItsRendition) {
    // Sizes that are missing are stored as "0", not left empty.
    const std::vector<std::string> noSizes{"0", "0", "0", "0", "0"};
    const struct {
        const char* name;
        Content gif;
        LocalGif record;
        // Pipe-separated as sqlite prints it; userID and source are empty in every row, score
        // prints as 2.5 or 0.0 and synched as 0.
        std::string row;
    } cases[] = {
        {"full", fullItem(),
         expected("full", "sticker", "https://o/full.gif", "pg", "Full", 2.5,
                  {"200", "480", "200", fullMp4(), "1234"}, "https://o/fh.mp4"),
         "full|sticker|https://o/full.gif|||pg|Full|2.5|200|" + fullMp4() +
             "|https://o/fh.mp4|1234|200|480|0\n"},
        {"no images", item("bare"), expected("bare", "gif", "", "", "", 0, noSizes, ""),
         "bare|gif||||||0.0|0|0||0|0|0|0\n"},
        {"empty renditions", emptyRenditions(),
         expected("hollow", "gif", "", "", "", 0, noSizes, ""),
         "hollow|gif||||||0.0|0|0||0|0|0|0\n"},
        {"partial", partial(),
         expected("partial", "gif", "https://o/p.gif", "", "Partial", 0, noSizes,
                  "https://o/p-fh.mp4"),
         "partial|gif|https://o/p.gif||||Partial|0.0|0|0|https://o/p-fh.mp4|0|0|0|0\n"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto detail = open(each.gif);
        // Taken around the toggle to bound the stored import time.
        const auto before = std::chrono::system_clock::now();
        detail->toggleFavorite();
        const auto after = std::chrono::system_clock::now();

        const auto stored = LocalDataManager::getObject<LocalGif>(*each.gif.id);
        ASSERT_TRUE(stored);
        // A 24-character UTC form, for example YYYY-MM-DDTHH:MM:SS.mmmZ, whose '.' sits at index
        // 19.
        ASSERT_EQ(stored->importDatetime.size(), 24u) << stored->importDatetime;
        EXPECT_EQ(stored->importDatetime.back(), 'Z');
        EXPECT_EQ(stored->importDatetime[19], '.');
        const auto imported = foundation::parseIso8601(stored->importDatetime);
        ASSERT_TRUE(imported);
        // One millisecond of slack, because the stored time keeps only milliseconds and can fall
        // just before `before`.
        EXPECT_GE(*imported, before - std::chrono::milliseconds(1));
        EXPECT_LE(*imported, after);
        LocalGif record = each.record;
        // Copies the stored time into the expected record so equality checks every other field.
        record.importDatetime = stored->importDatetime;
        EXPECT_EQ(*stored, record);
        EXPECT_EQ(sqlite3Output(storeFile, storedColumns), each.row);

        // Removed again so the next case starts from an empty store.
        detail->toggleFavorite();
        EXPECT_TRUE(storedFavourites().empty());
        detail->dismiss(false);
        dispatch::mainloop::drain();
    }
}

} // namespace
} // namespace detailtest
