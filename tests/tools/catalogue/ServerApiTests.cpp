/*
 * Drives a live catalogue server over HTTP and checks its API against the generated index: the
 * data, pagination and meta blocks of every endpoint, the fields and text-encoded numbers of each
 * item, the trending and search feeds that repeat the catalogue for EndlessFeed::rounds rounds
 * under suffixed ids, rating filters, fallbacks for bad paging values, tag suggestions,
 * categories, trending terms and the refusal of requests without an API key. Each test gets a
 * fresh server from ServerTest and compares against catalogueIndex(), which the small helpers here
 * read.
 */
#include "CatalogueTestSupport.h"
#include "catalogue/EndlessFeed.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <set>

namespace catalogue::testing {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Number of times the feeds run through the catalogue; total_count is the item count times this.
constexpr std::int64_t rounds = EndlessFeed::rounds;

std::int64_t itemCount() {
    return static_cast<std::int64_t>(catalogueIndex().at("items").size());
}

std::string itemIdAt(std::size_t index) {
    return catalogueIndex().at("items").at(index).at("id").get<std::string>();
}

// True only for a non-empty string of digits, so "", "-1" and "1.5" are rejected, as are JSON
// numbers.
bool isDecimalText(const json& value) {
    if (!value.is_string())
        return false;
    const auto text = value.get<std::string>();
    return !text.empty() && std::all_of(text.begin(), text.end(), ::isdigit);
}

using CatalogueApi = ServerTest;

TEST_F(CatalogueApi, EveryEndpointAnswersDataPaginationAndMeta) {
    struct Case {
        std::string target;
        json::value_t element;
    };
    // Trending searches return plain strings; every other endpoint returns objects.
    const Case cases[] = {
        {"/v1/gifs/trending?api_key=k&limit=30&offset=0&rating=g", json::value_t::object},
        {"/v1/gifs/search?q=bars&api_key=k&limit=85", json::value_t::object},
        {"/v1/gifs/categories?api_key=k", json::value_t::object},
        {"/v1/trending/searches?api_key=k", json::value_t::string},
        {"/v1/gifs/search/tags?q=re&api_key=k&limit=15", json::value_t::object},
    };
    // Collected across all five requests; an equal size afterwards shows that no two responses
    // shared a response_id.
    std::set<std::string> responseIds;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.target);
        const json page = getJson(test.target);
        ASSERT_TRUE(page.at("data").is_array());
        EXPECT_FALSE(page.at("data").empty());
        for (const auto& element : page.at("data"))
            EXPECT_EQ(element.type(), test.element);

        const json& pagination = page.at("pagination");
        EXPECT_TRUE(pagination.at("total_count").is_number_integer());
        EXPECT_TRUE(pagination.at("offset").is_number_integer());
        // count is the length of this page, not of the whole feed.
        EXPECT_EQ(pagination.at("count"), page.at("data").size());

        const json& meta = page.at("meta");
        EXPECT_EQ(meta.at("status"), 200);
        EXPECT_EQ(meta.at("msg"), "OK");
        ASSERT_TRUE(meta.at("response_id").is_string());
        responseIds.insert(meta.at("response_id").get<std::string>());
    }
    EXPECT_EQ(responseIds.size(), std::size(cases));
}

TEST_F(CatalogueApi, ItemsCarryTheServiceFieldsAndEveryRenditionWithTextNumbers) {
    // A limit of the item count fetches one page covering the whole first round, so every item
    // gets checked.
    const json page = getJson("/v1/gifs/trending?api_key=k&limit=" + std::to_string(itemCount()));
    ASSERT_EQ(static_cast<std::int64_t>(page.at("data").size()), itemCount());

    const std::vector<std::string> textKeys = {"type",
                                               "id",
                                               "url",
                                               "slug",
                                               "bitly_gif_url",
                                               "bitly_url",
                                               "embed_url",
                                               "username",
                                               "source",
                                               "title",
                                               "rating",
                                               "content_url",
                                               "source_tld",
                                               "source_post_url",
                                               "import_datetime",
                                               "trending_datetime"};
    // The fields each kind of rendition may carry; the service's 23 rendition keys.
    const std::vector<std::string> animated = {"url",      "width", "height",    "size",   "mp4",
                                               "mp4_size", "webp",  "webp_size", "frames", "hash"};
    const std::vector<std::string> singleFile = {"url", "width", "height", "size"};
    const std::vector<std::string> mp4WithSize = {"width", "height", "mp4", "mp4_size"};
    const std::vector<std::pair<std::string, std::vector<std::string>>> renditions = {
        {"fixed_height_still", singleFile},
        {"original_still", singleFile},
        {"fixed_width", animated},
        {"fixed_height_small_still", singleFile},
        {"fixed_height_downsampled", animated},
        {"preview", mp4WithSize},
        {"fixed_height_small", animated},
        {"downsized_still", singleFile},
        {"downsized", singleFile},
        {"downsized_large", singleFile},
        {"fixed_width_small_still", singleFile},
        {"preview_webp", singleFile},
        {"fixed_width_still", singleFile},
        {"480w_still", singleFile},
        {"fixed_width_small", animated},
        {"downsized_small", mp4WithSize},
        {"fixed_width_downsampled", animated},
        {"downsized_medium", singleFile},
        {"original", animated},
        {"fixed_height", animated},
        {"looping", {"mp4", "mp4_size"}},
        {"original_mp4", mp4WithSize},
        {"preview_gif", singleFile}};
    const std::string mediaAddress = server.baseUrl() + "/media/";

    for (const auto& item : page.at("data")) {
        SCOPED_TRACE(item.at("id").get<std::string>());
        for (const auto& key : textKeys)
            EXPECT_TRUE(item.at(key).is_string()) << key;
        EXPECT_EQ(item.at("type"), "gif");
        EXPECT_TRUE(item.at("is_sticker").is_number_integer());

        const json& images = item.at("images");
        // All 23 rendition keys must be present: the count matches and each key below is looked
        // up.
        ASSERT_EQ(images.size(), renditions.size());
        for (const auto& [key, allowed] : renditions) {
            SCOPED_TRACE(key);
            ASSERT_TRUE(images.at(key).is_object());
            EXPECT_FALSE(images.at(key).empty());
            // Every field must be in the allowed list for its kind and be a string; addresses
            // point under the server's /media/ path, hashes are free text and everything else is
            // decimal text.
            for (const auto& [field, value] : images.at(key).items()) {
                EXPECT_NE(std::find(allowed.begin(), allowed.end(), field), allowed.end()) << field;
                ASSERT_TRUE(value.is_string()) << field;
                const bool isAddress = field == "url" || field == "mp4" || field == "webp";
                if (isAddress) {
                    EXPECT_TRUE(value.get<std::string>().starts_with(mediaAddress)) << value;
                } else if (field != "hash") {
                    EXPECT_TRUE(isDecimalText(value)) << field << " " << value;
                }
            }
        }
        for (const auto* key : {"original", "fixed_width", "fixed_height"})
            EXPECT_TRUE(images.at(key).contains("mp4")) << key;
        for (const auto* key : {"original", "fixed_height"})
            EXPECT_TRUE(images.at(key).at("url").get<std::string>().ends_with(".gif")) << key;
        EXPECT_TRUE(images.at("original_mp4").contains("mp4"));
    }
}

TEST_F(CatalogueApi, TrendingFeedGoesOnPastItsEndUnderNewIds) {
    const std::int64_t limit = 30;
    std::vector<std::string> ids;
    // Three rounds' worth of ids in pages of 30: the last page may run past 3n while still inside
    // the feed, and every id collected must be distinct.
    for (std::int64_t offset = 0; offset < 3 * itemCount(); offset += limit) {
        const json page =
            getJson("/v1/gifs/trending?api_key=k&limit=30&offset=" + std::to_string(offset));
        ASSERT_EQ(page.at("data").size(), static_cast<std::size_t>(limit)) << offset;
        EXPECT_EQ(page.at("pagination").at("offset"), offset);
        EXPECT_EQ(page.at("pagination").at("total_count"), itemCount() * rounds);
        const auto pageIds = idsOf(page);
        ids.insert(ids.end(), pageIds.begin(), pageIds.end());
    }
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    const auto n = static_cast<std::size_t>(itemCount());
    EXPECT_EQ(ids.at(0), itemIdAt(0));
    EXPECT_EQ(ids.at(n - 1), itemIdAt(n - 1));
    // Past the first round, ids take a "-k" suffix for round k: position n restarts at the first
    // item as "<id>-1", and position 2n+5 is the sixth item as "<id>-2".
    EXPECT_EQ(ids.at(n), itemIdAt(0) + "-1");
    EXPECT_EQ(ids.at(2 * n + 5), itemIdAt(5) + "-2");

    // Hundreds of pages on, the feed still gives full pages.
    const json far =
        getJson("/v1/gifs/trending?api_key=k&limit=30&offset=" + std::to_string(500 * limit));
    EXPECT_EQ(far.at("data").size(), static_cast<std::size_t>(limit));
}

TEST_F(CatalogueApi, TrendingFeedEndsAtItsTotalCount) {
    const std::int64_t total = itemCount() * rounds;
    // Two items before the end, a page of 30 holds just those 2; at the total itself the page is
    // empty.
    const json last =
        getJson("/v1/gifs/trending?api_key=k&limit=30&offset=" + std::to_string(total - 2));
    EXPECT_EQ(last.at("data").size(), 2u);
    const json beyond =
        getJson("/v1/gifs/trending?api_key=k&limit=30&offset=" + std::to_string(total));
    EXPECT_THAT(beyond.at("data"), IsEmpty());
    EXPECT_EQ(beyond.at("pagination").at("count"), 0);
}

TEST_F(CatalogueApi, RatingLimitsTheFeed) {
    struct Case {
        std::string rating;
        std::set<std::string> allowed; // empty: every rating
    };
    // An item with no rating passes even the g filter, and r as well as an unknown rating lets
    // every item through.
    const Case cases[] = {
        {"g", {"y", "g", ""}},
        {"pg", {"y", "g", "", "pg"}},
        {"pg-13", {"y", "g", "", "pg", "pg-13"}},
        {"r", {}},
        {"unheard-of", {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.rating);
        std::set<std::string> expected;
        for (const auto& item : catalogueIndex().at("items"))
            if (test.allowed.empty() || test.allowed.contains(item.at("rating")))
                expected.insert(item.at("id").get<std::string>());
        // The limit is the number of allowed items, so the first page must hold exactly the
        // allowed set, each item once with no suffixed repeats.
        const json page =
            getJson("/v1/gifs/trending?api_key=k&limit=" + std::to_string(expected.size()) +
                    "&rating=" + test.rating);
        const auto ids = idsOf(page);
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()), expected);
        EXPECT_EQ(page.at("pagination").at("total_count"),
                  static_cast<std::int64_t>(expected.size()) * rounds);
    }
}

TEST_F(CatalogueApi, OddPagingValuesFallBackToSoundOnes) {
    struct Case {
        std::string query;
        std::size_t count;
        std::int64_t offset;
    };
    // A limit of 0 or not a number falls back to 25, a limit over 100 is cut to 100, and a
    // negative or malformed offset counts as 0.
    const Case cases[] = {
        {"limit=0", 25, 0},    {"limit=abc", 25, 0},         {"limit=500", 100, 0},
        {"offset=-30", 25, 0}, {"offset=12x&limit=3", 3, 0}, {"offset=7&limit=3", 3, 7},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.query);
        const json page = getJson("/v1/gifs/trending?api_key=k&" + test.query);
        EXPECT_EQ(page.at("data").size(), test.count);
        EXPECT_EQ(page.at("pagination").at("offset"), test.offset);
    }
}

TEST_F(CatalogueApi, ExtraQueryKeysAreIgnored) {
    const json plain = getJson("/v1/gifs/trending?api_key=k&limit=10&offset=4");
    const json extra = getJson(
        "/v1/gifs/trending?api_key=k&limit=10&offset=4&lang=en&bundle=messaging_non_clips&x=");
    EXPECT_EQ(idsOf(extra), idsOf(plain));
}

// Ids of every catalogue item, to compare with a page that should list each one once.
std::set<std::string> everyItemId() {
    std::set<std::string> ids;
    for (const auto& item : catalogueIndex().at("items"))
        ids.insert(item.at("id").get<std::string>());
    return ids;
}

std::string searchTarget(const std::string& query, std::int64_t offset, std::int64_t limit) {
    return "/v1/gifs/search?q=" + query + "&api_key=k&limit=" + std::to_string(limit) +
           "&offset=" + std::to_string(offset);
}

TEST_F(CatalogueApi, SearchPutsMatchesFirstWhateverTheLetterCaseThenEveryOtherItem) {
    struct Case {
        std::string query;
        std::vector<std::string> matches;
    };
    // Letter case is ignored and %20 decodes to a space; the listed ids must lead the page in this
    // order, and queries with no match, café among them, still give the whole catalogue with no
    // required item first.
    const Case cases[] = {
        {"MANDELBROT", {"vn21fractal", "vn22fractal", "vn23fractal", "vn24fractal", "vn25fractal"}},
        {"Seahorse", {"vn22fractal"}},
        {"sierpinski%20triangle", {"vn46carpet", "vn48carpet"}},
        {"RULE%20110", {"vn33rule"}},
        {"bars%20BOUNCE", {"vn10bars"}},
        {"cat", {}},
        {"hello", {}},
        {"nothing-like-this", {}},
        {"caf%C3%A9", {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.query);
        const json page = getJson(searchTarget(test.query, 0, itemCount()));
        const auto ids = idsOf(page);
        ASSERT_EQ(ids.size(), static_cast<std::size_t>(itemCount()));
        // Compares only the leading matches; the set check below then requires the full page to be
        // exactly one copy of every item.
        EXPECT_THAT(std::vector(ids.begin(), ids.begin() + std::ssize(test.matches)),
                    ElementsAreArray(test.matches));
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()), everyItemId());
        // Even a query with no match keeps the endless total.
        EXPECT_EQ(page.at("pagination").at("total_count"), itemCount() * rounds);
    }
}

TEST_F(CatalogueApi, SearchWithoutALetterFindsNothing) {
    // Queries with no letter at all, whether empty, spaces, digits such as 110, or punctuation
    // once decoded, find nothing and report a total of 0, although "RULE 110" does find an item.
    for (const std::string query : {"", "%20%20", "123", "110", "!!!", "%2B%2B%20-42%3F", "%23"}) {
        SCOPED_TRACE(query);
        const json page = getJson(searchTarget(query, 0, 25));
        EXPECT_THAT(page.at("data"), IsEmpty());
        EXPECT_EQ(page.at("pagination").at("total_count"), 0);
    }
}

TEST_F(CatalogueApi, SearchFillsUpInAnOrderFixedByTheQuery) {
    // The fill order is the same on every request and for the query in any letter case, and
    // differs for another query.
    const auto hello = idsOf(getJson(searchTarget("hello", 0, itemCount())));
    EXPECT_EQ(idsOf(getJson(searchTarget("hello", 0, itemCount()))), hello);
    EXPECT_EQ(idsOf(getJson(searchTarget("HELLO", 0, itemCount()))), hello);
    EXPECT_NE(idsOf(getJson(searchTarget("world", 0, itemCount()))), hello);
}

TEST_F(CatalogueApi, SearchPagesThroughTheWholeListAgainUnderNewIds) {
    const std::int64_t n = itemCount();
    const auto whole = idsOf(getJson(searchTarget("mandelbrot", 0, n)));
    ASSERT_EQ(std::ssize(whole), n);
    const std::int64_t limit = 7;
    std::vector<std::string> paged;
    // Pages of 7 over two rounds: entry at of the paged list must equal whole[at % n], with "-1"
    // added in the second round; with n items, position n+2 is whole[2] + "-1".
    for (std::int64_t offset = 0; offset < 2 * n; offset += limit) {
        const auto ids = idsOf(getJson(searchTarget("mandelbrot", offset, limit)));
        ASSERT_EQ(std::ssize(ids), limit) << offset;
        paged.insert(paged.end(), ids.begin(), ids.end());
    }
    for (std::int64_t at = 0; at < 2 * n; ++at)
        EXPECT_EQ(paged.at(static_cast<std::size_t>(at)),
                  whole.at(static_cast<std::size_t>(at % n)) + (at < n ? "" : "-1"))
            << at;

    // Offset 200n+3 falls in round 200 at position 3, so the id is whole[3] + "-200", while its
    // media address uses the plain id: every round shares the same files.
    const std::int64_t far = 200 * n + 3;
    const json later = getJson(searchTarget("mandelbrot", far, 1));
    EXPECT_THAT(idsOf(later), ElementsAre(whole.at(3) + "-200"));
    EXPECT_EQ(later.at("data").at(0).at("images").at("original").at("mp4"),
              server.baseUrl() + "/media/" + whole.at(3) + "/original.mp4");
}

TEST_F(CatalogueApi, TagSuggestionsBeginWithTheTypedText) {
    struct Case {
        std::string query;
        std::vector<std::string> names;
    };
    // A suggestion matches when one of its words begins with the typed text, letter case aside;
    // surrounding spaces are dropped, limit caps the list, and an empty or unmatched query gives
    // none. Each expected list is in alphabetical order.
    const Case cases[] = {
        {"q=man", {"mandelbrot", "mandelbrot zoom"}},
        {"q=ZOOM&limit=15", {"fractal zoom", "mandelbrot zoom", "zoom"}},
        {"q=r&limit=2", {"rainbow", "retro"}},
        {"q=%20ma%20", {"mandelbrot", "mandelbrot zoom"}},
        {"q=qqq", {}},
        {"q=", {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.query);
        const json page = getJson("/v1/gifs/search/tags?api_key=k&" + test.query);
        std::vector<std::string> names;
        for (const auto& suggestion : page.at("data"))
            names.push_back(suggestion.at("name").get<std::string>());
        EXPECT_THAT(names, ElementsAreArray(test.names));
    }
}

TEST_F(CatalogueApi, EveryCategoryFindsItsItems) {
    const json categories = getJson("/v1/gifs/categories?api_key=k");
    // The endpoint lists as many categories as the index holds.
    ASSERT_EQ(categories.at("data").size(), catalogueIndex().at("categories").size());
    for (const auto& category : categories.at("data")) {
        const auto name = category.at("name").get<std::string>();
        SCOPED_TRACE(name);
        EXPECT_TRUE(category.at("name_encoded").is_string());
        EXPECT_TRUE(category.at("gif").at("id").is_string());
        // append_query_params encodes the name into the query string.
        httplib::Params params{{"q", name}, {"api_key", "k"}};
        const json found = getJson(httplib::append_query_params("/v1/gifs/search", params));
        ASSERT_FALSE(found.at("data").empty());
        // The category's own gif must be the top result when its name is searched.
        EXPECT_EQ(found.at("data").at(0).at("id"), category.at("gif").at("id"));
    }
}

TEST_F(CatalogueApi, TrendingTermsAreTheCataloguesTerms) {
    const json terms = getJson("/v1/trending/searches?api_key=k");
    // The data array must equal the index's list exactly, order included.
    EXPECT_EQ(terms.at("data"), catalogueIndex().at("trending_terms"));
}

TEST_F(CatalogueApi, RequestsWithoutAKeyAreRefusedWithAMetaBlock) {
    const std::string paths[] = {"/v1/gifs/trending?limit=30", "/v1/gifs/search?q=bars",
                                 "/v1/gifs/categories", "/v1/trending/searches",
                                 "/v1/gifs/search/tags?q=ma"};
    for (const auto& path : paths) {
        // Appends an empty api_key with ? or & depending on whether the path already has a query,
        // so each path is tried both with no key and with an empty one.
        const std::string emptyKey =
            std::string(path.find('?') == std::string::npos ? "?" : "&") + "api_key=";
        for (const auto& key : {std::string(), emptyKey}) {
            SCOPED_TRACE(path + key);
            const auto result = get(path + key);
            ASSERT_TRUE(result);
            EXPECT_EQ(result->status, 401);
            const json body = json::parse(result->body);
            // A refusal carries only a meta block, with 401 in it, and no data block.
            EXPECT_FALSE(body.contains("data"));
            EXPECT_EQ(body.at("meta").at("status"), 401);
            EXPECT_TRUE(body.at("meta").at("msg").is_string());
            EXPECT_TRUE(body.at("meta").at("response_id").is_string());
        }
    }
}

} // namespace
} // namespace catalogue::testing
