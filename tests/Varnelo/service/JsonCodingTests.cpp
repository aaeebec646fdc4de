/*
 * Tests decodeJson and encodeJson on a fixture page read from VARNELO_FIXTURES. The tests check a
 * full round trip, the order in which keys are encoded, decoding on several threads, matching keys
 * whatever their order, and decoding after longer bodies. decodeJson returns a result that holds
 * either the record or an error with a description, and encodeJson returns text. Because decoding
 * keeps only keys that a key table lists, the expected re-encoding is built by
 * fixtureWithoutUnknownKeys rather than taken from the fixture itself.
 */
#include "Varnelo/service/GifContent.h"
#include "Varnelo/service/JsonCoding.h"
#include "foundation/FileIO.h"

#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

using varnelo::decodeJson;
using varnelo::encodeJson;
using varnelo::GifContent;

namespace {

// A read failure records a non-fatal failure and returns empty text, which then fails to decode
// instead of crashing the test.
std::string fixturePage() {
    auto bytes = foundation::readFile(VARNELO_FIXTURES "/service/trending-page.json");
    EXPECT_TRUE(bytes.hasValue()) << bytes.error().description;
    return bytes.hasValue() ? *bytes : std::string();
}

// The fixture as JSON without the keys that no key table lists.
nlohmann::json fixtureWithoutUnknownKeys() {
    // Plain nlohmann::json compares objects without regard to key order, so only the set of keys
    // and values matters.
    auto json = nlohmann::json::parse(fixturePage());
    for (auto& item : json["data"]) {
        for (const char* key : {"user", "analytics", "analytics_response_payload", "alt_text"})
            item.erase(key);
        // Gif has no field for "hd", so it is dropped from each item's images as well.
        item["images"].erase("hd");
    }
    return json;
}

} // namespace

// After decoding, the encoding must equal the fixture minus unknown keys. Decoding that encoding
// must give an equal record, and encoding it again must give identical text, so the encoding is
// deterministic.
TEST(JsonCoding, RoundTripsARealisticPage) {
    const auto decoded = decodeJson<GifContent>(fixturePage());
    ASSERT_TRUE(decoded.hasValue()) << decoded.error().description;
    ASSERT_TRUE(decoded->data);
    ASSERT_EQ(decoded->data->size(), 2u);
    // The score comes from the "_score" key and is compared as a double.
    EXPECT_EQ(decoded->data->at(1).score, 12.0);
    EXPECT_EQ(decoded->data->at(0).images->original->frames, "42");

    const std::string encoded = encodeJson(*decoded);
    // Comparing parsed JSON means whitespace and key order in the fixture are not checked here.
    EXPECT_EQ(nlohmann::json::parse(encoded), fixtureWithoutUnknownKeys());

    const auto again = decodeJson<GifContent>(encoded);
    ASSERT_TRUE(again.hasValue()) << again.error().description;
    EXPECT_TRUE(*again == *decoded);
    EXPECT_EQ(encodeJson(*again), encoded);
}

TEST(JsonCoding, EncodesKeysInDeclarationOrder) {
    const auto decoded = decodeJson<GifContent>(fixturePage());
    ASSERT_TRUE(decoded.hasValue());
    // ordered_json keeps keys in the order of the text, so items() lists them as encodeJson wrote
    // them.
    const auto encoded = nlohmann::ordered_json::parse(encodeJson(decoded->data->at(1)));
    std::vector<std::string> keys;
    for (const auto& [key, value] : encoded.items())
        keys.push_back(key);
    const std::vector<std::string> declared = {"type",
                                               "id",
                                               "slug",
                                               "url",
                                               "bitly_gif_url",
                                               "bitly_url",
                                               "embed_url",
                                               "username",
                                               "source",
                                               "rating",
                                               "content_url",
                                               "source_tld",
                                               "source_post_url",
                                               "is_sticker",
                                               "import_datetime",
                                               "trending_datetime",
                                               "images",
                                               "title",
                                               "_score"};
    EXPECT_EQ(keys, declared);
    // The second item has 23 renditions, and the first one written is fixed_height_still, Gif's
    // first field.
    EXPECT_EQ(encoded["images"].size(), 23u);
    EXPECT_EQ(encoded["images"].begin().key(), "fixed_height_still");
}

// There are 4 threads of 20 rounds each. A round counts only if the page decodes and "[]" fails as
// a non-object, so a total of 80 means no decode disturbed another.
TEST(JsonCoding, DecodesOnSeveralThreadsAtOnce) {
    const std::string page = fixturePage();
    std::vector<std::thread> threads;
    std::atomic<int> decoded{0};
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round)
                if (decodeJson<GifContent>(page).hasValue() &&
                    !decodeJson<GifContent>("[]").hasValue())
                    ++decoded;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(decoded, 80);
}

// The decoder first tries the key order of the objects before, so objects whose keys come in
// other orders, with keys added, left out, unknown or sent twice, must still fill each field
// from its own key.
TEST(JsonCoding, DecodesEachObjectByItsKeysWhateverTheirOrder) {
    // Item d adds an unknown key and leaves out slug and rating. Item e repeats slug and id, and
    // the expectations show the first occurrence wins: "se" and "e". Item c sends the same keys as
    // a and b in another order.
    const std::string page = R"({"data":[
        {"id":"a","slug":"sa","title":"ta","rating":"g"},
        {"id":"b","slug":"sb","title":"tb","rating":"pg"},
        {"title":"tc","rating":"r","id":"c","slug":"sc"},
        {"id":"d","extra":1,"title":"td"},
        {"slug":"se","slug":"twice","id":"e","title":"te","id":"again"},
        {"rating":"y","title":"tf","id":"f"}
    ]})";
    struct Expected {
        const char* id;
        std::optional<std::string> slug;
        const char* title;
        std::optional<std::string> rating;
    };
    const Expected expected[] = {
        {"a", "sa", "ta", "g"},          {"b", "sb", "tb", "pg"},
        {"c", "sc", "tc", "r"},          {"d", std::nullopt, "td", std::nullopt},
        {"e", "se", "te", std::nullopt}, {"f", std::nullopt, "tf", "y"},
    };
    // Twice: the second time the order learnt from the first page is already in place.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const auto decoded = decodeJson<GifContent>(page);
        ASSERT_TRUE(decoded.hasValue()) << decoded.error().description;
        ASSERT_EQ(decoded->data->size(), std::size(expected));
        for (std::size_t index = 0; index < std::size(expected); ++index) {
            SCOPED_TRACE(index);
            const auto& item = decoded->data->at(index);
            EXPECT_EQ(item.id, expected[index].id);
            EXPECT_EQ(item.slug, expected[index].slug);
            EXPECT_EQ(item.title, expected[index].title);
            EXPECT_EQ(item.rating, expected[index].rating);
        }
    }
}

// Bodies decoded one after another on one thread share the parser's buffers, so a body must
// decode the same after a longer one as it does alone, whatever the longer one left behind.
TEST(JsonCoding, DecodesEachBodyAloneAfterLongerOnes) {
    struct Case {
        std::string name;
        std::string json;
        bool decodes;
    };
    // The whole page comes first, so each later, shorter body decodes after a longer one has used
    // the buffers. The failing bodies must not leave anything behind either.
    const std::vector<Case> cases = {
        {"the whole page", fixturePage(), true},
        {"a truncated page", fixturePage().substr(0, 200), false},
        {"an empty object", "{}", true},
        {"an open object", "{", false},
        {"nothing", "", false},
        {"a page without items", R"({"data":[]})", true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(decodeJson<GifContent>(testCase.json).hasValue(), testCase.decodes);
    }
    // After the failures, an empty array still decodes to a present, empty vector rather than an
    // absent one.
    const auto empty = decodeJson<GifContent>(R"({"data":[]})");
    ASSERT_TRUE(empty.hasValue());
    ASSERT_TRUE(empty->data);
    EXPECT_TRUE(empty->data->empty());
}
