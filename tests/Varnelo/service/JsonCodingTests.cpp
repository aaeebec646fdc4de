#include "Varnelo/service/GifContent.h"
#include "Varnelo/service/JsonCoding.h"
#include "foundation/FileIO.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

using varnelo::decodeJson;
using varnelo::encodeJson;
using varnelo::GifContent;

namespace {

std::string fixturePage() {
    auto bytes = foundation::readFile(VARNELO_FIXTURES "/service/trending-page.json");
    EXPECT_TRUE(bytes.hasValue()) << bytes.error().description;
    return bytes.hasValue() ? *bytes : std::string();
}

// The fixture as JSON without the keys that no key table lists.
nlohmann::json fixtureWithoutUnknownKeys() {
    auto json = nlohmann::json::parse(fixturePage());
    for (auto& item : json["data"]) {
        for (const char* key : {"user", "analytics", "analytics_response_payload", "alt_text"})
            item.erase(key);
        item["images"].erase("hd");
    }
    return json;
}

} // namespace

TEST(JsonCoding, RoundTripsARealisticPage) {
    const auto decoded = decodeJson<GifContent>(fixturePage());
    ASSERT_TRUE(decoded.hasValue()) << decoded.error().description;
    ASSERT_TRUE(decoded->data);
    ASSERT_EQ(decoded->data->size(), 2u);
    EXPECT_EQ(decoded->data->at(1).score, 12.0);
    EXPECT_EQ(decoded->data->at(0).images->original->frames, "42");

    const std::string encoded = encodeJson(*decoded);
    EXPECT_EQ(nlohmann::json::parse(encoded), fixtureWithoutUnknownKeys());

    const auto again = decodeJson<GifContent>(encoded);
    ASSERT_TRUE(again.hasValue()) << again.error().description;
    EXPECT_TRUE(*again == *decoded);
    EXPECT_EQ(encodeJson(*again), encoded);
}

TEST(JsonCoding, EncodesKeysInDeclarationOrder) {
    const auto decoded = decodeJson<GifContent>(fixturePage());
    ASSERT_TRUE(decoded.hasValue());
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
    EXPECT_EQ(encoded["images"].size(), 23u);
    EXPECT_EQ(encoded["images"].begin().key(), "fixed_height_still");
}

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

// Bodies decoded one after another on one thread share the parser's buffers, so a body must
// decode the same after a longer one as it does alone, whatever the longer one left behind.
TEST(JsonCoding, DecodesEachBodyAloneAfterLongerOnes) {
    struct Case {
        std::string name;
        std::string json;
        bool decodes;
    };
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
    const auto empty = decodeJson<GifContent>(R"({"data":[]})");
    ASSERT_TRUE(empty.hasValue());
    ASSERT_TRUE(empty->data);
    EXPECT_TRUE(empty->data->empty());
}
