/*
 * Fixes how decodeJson and encodeJson treat a GifContent page and its nested Content, Pagination
 * and Meta records. The decoding tables, run through expectDecoding, set these rules: a null or
 * missing member leaves a field absent, while an empty array or string is kept. Unknown keys and
 * keys differing in case are ignored, and integer fields accept any whole number that fits in
 * int64, whatever its notation. A wrong type anywhere fails the whole page with a path-prefixed
 * description. Other tests fix which failure is reported when there are several, the prefix for
 * text that is not JSON, the key tables, and the encoder's field order.
 */
#include "DecodingCases.h"
#include "Varnelo/service/GifContent.h"
#include "Varnelo/service/JsonCoding.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using servicetest::DecodingCase;
using varnelo::Content;
using varnelo::FixedHeight;
using varnelo::Gif;
using varnelo::GifContent;
using varnelo::Meta;
using varnelo::Pagination;

namespace {

// Builds a page whose only present field is data, holding the given items in their order.
GifContent pageOf(std::vector<Content> items) {
    return GifContent{.data = std::move(items)};
}

// A page holding one item whose fields are the given JSON members.
std::string pageWithItem(const std::string& members) {
    // members is bare key-value text without braces; for example "title":5 gives
    // {"data":[{"title":5}]}.
    return R"({"data":[{)" + members + "}]}";
}

} // namespace

// Cases before the blank line must decode and those after it must fail. For a duplicated key the
// first occurrence is taken, so {"data":null,"data":[]} leaves data absent rather than empty.
TEST(GifContent, DecodesPagesByTheServiceRules) {
    // Error paths start at $ for the root, then add .member and [index]; for example,
    // $.data[1].images.original.width is the width of the second item's original rendition. A
    // _score that is whole, fractional or beyond int64 is kept as a double. Pagination and
    // is_sticker values must be whole: 12.0 becomes 12 and 1e3 becomes 1000, but 12.5,
    // 9223372036854775808 and 1e19 fail, and the message echoes the number (1e19 as 1e+19). Blocks
    // holding only unknown keys still come out present but empty, as in Pagination{} and Meta{}.
    servicetest::expectDecoding<GifContent>({
        {"empty object", "{}", GifContent{}, ""},
        {"null data is absent", R"({"data":null})", GifContent{}, ""},
        {"empty data is present", R"({"data":[]})", pageOf({}), ""},
        {"null pagination and meta", R"({"pagination":null,"meta":null})", GifContent{}, ""},
        {"meta block", R"({"meta":{"status":200,"msg":"OK","response_id":"abc123"}})",
         GifContent{.meta = Meta{.status = 200, .msg = "OK", .responseID = "abc123"}}, ""},
        {"pagination block", R"({"pagination":{"total_count":1000,"count":30,"offset":0}})",
         GifContent{.pagination = Pagination{.totalCount = 1000, .count = 30, .offset = 0}}, ""},
        {"items keep order and length", R"({"data":[{"id":"b"},{},{"id":"a"}]})",
         pageOf({Content{.id = "b"}, Content{}, Content{.id = "a"}}), ""},
        {"is_sticker 0 and 1", R"({"data":[{"is_sticker":0},{"is_sticker":1}]})",
         pageOf({Content{.isSticker = 0}, Content{.isSticker = 1}}), ""},
        {"whole _score becomes a double", pageWithItem(R"("_score":12)"),
         pageOf({Content{.score = 12.0}}), ""},
        {"fractional _score", pageWithItem(R"("_score":0.25)"), pageOf({Content{.score = 0.25}}),
         ""},
        {"_score beyond int64", pageWithItem(R"("_score":18446744073709551615)"),
         pageOf({Content{.score = 18446744073709551615.0}}), ""},
        {"score without underscore is ignored", pageWithItem(R"("score":12)"), pageOf({Content{}}),
         ""},
        {"dates stay as sent",
         pageWithItem(
             R"("import_datetime":"2013-03-21 04:03:08","trending_datetime":"0000-00-00 00:00:00")"),
         pageOf({Content{.importDatetime = "2013-03-21 04:03:08",
                         .trendingDatetime = "0000-00-00 00:00:00"}}),
         ""},
        {"empty title is present", pageWithItem(R"("title":"")"), pageOf({Content{.title = ""}}),
         ""},
        {"text kept exactly", pageWithItem(R"("title":"  Caf\u00e9 \"loop\" \ud83d\ude00 ")"),
         pageOf({Content{.title = "  Café \"loop\" 😀 "}}), ""},
        {"keys differing in case are not matched",
         pageWithItem(R"("Title":"x","ID":"y","Images":{},"_Score":1)"), pageOf({Content{}}), ""},
        {"unknown keys at every level",
         R"({"extra":[1,{"a":null}],"data":[{"user":{"username":"x"},"analytics":{},
             "images":{"hd":{"mp4":"h.mp4"},"original":{"url":"o.gif","mp4_width":3}}}],
             "pagination":{"next":"n"},"meta":{"debug":true}})",
         GifContent{
             .data = std::vector{Content{.images = Gif{.original = FixedHeight{.url = "o.gif"}}}},
             .pagination = Pagination{},
             .meta = Meta{}},
         ""},
        {"first of a duplicated key wins", R"({"data":null,"data":[]})", GifContent{}, ""},
        {"integer 12.0 is whole", R"({"pagination":{"count":12.0}})",
         GifContent{.pagination = Pagination{.count = 12}}, ""},
        {"integer in exponent form", R"({"pagination":{"total_count":1e3}})",
         GifContent{.pagination = Pagination{.totalCount = 1000}}, ""},
        {"integer at the int64 limits",
         R"({"pagination":{"total_count":9223372036854775807,"offset":-9223372036854775808}})",
         GifContent{.pagination = Pagination{.totalCount = INT64_MAX, .offset = INT64_MIN}}, ""},
        {"negative integer", R"({"meta":{"status":-1}})", GifContent{.meta = Meta{.status = -1}},
         ""},

        {"top level array", "[]", {}, "$: expected an object, found an array"},
        {"top level string", R"("page")", {}, "$: expected an object, found a string"},
        {"top level number", "42", {}, "$: expected an object, found a number"},
        {"top level null", "null", {}, "$: expected an object, found null"},
        {"data not an array", R"({"data":{}})", {}, "$.data: expected an array, found an object"},
        {"null item", R"({"data":[{},null]})", {}, "$.data[1]: expected an object, found null"},
        {"string item", R"({"data":["x"]})", {}, "$.data[0]: expected an object, found a string"},
        {"number item", R"({"data":[7]})", {}, "$.data[0]: expected an object, found a number"},
        {"number title",
         pageWithItem(R"("title":5)"),
         {},
         "$.data[0].title: expected a string, found a number"},
        {"boolean is_sticker",
         pageWithItem(R"("is_sticker":true)"),
         {},
         "$.data[0].is_sticker: expected a whole number within 64 bits, found a boolean"},
        {"string is_sticker",
         pageWithItem(R"("is_sticker":"1")"),
         {},
         "$.data[0].is_sticker: expected a whole number within 64 bits, found a string"},
        {"string _score",
         pageWithItem(R"("_score":"12")"),
         {},
         "$.data[0]._score: expected a number, found a string"},
        {"images not an object",
         pageWithItem(R"("images":[])"),
         {},
         "$.data[0].images: expected an object, found an array"},
        {"wrong rendition field fails the page",
         R"({"data":[{},{"images":{"original":{"width":480}}}]})",
         {},
         "$.data[1].images.original.width: expected a string, found a number"},
        {"string offset",
         R"({"pagination":{"offset":"0"}})",
         {},
         "$.pagination.offset: expected a whole number within 64 bits, found a string"},
        {"fractional integer",
         R"({"pagination":{"count":12.5}})",
         {},
         "$.pagination.count: expected a whole number within 64 bits, found 12.5"},
        {"integer above int64",
         R"({"pagination":{"count":9223372036854775808}})",
         {},
         "$.pagination.count: expected a whole number within 64 bits, found 9223372036854775808"},
        {"whole double above int64",
         R"({"pagination":{"count":1e19}})",
         {},
         "$.pagination.count: expected a whole number within 64 bits, found 1e+19"},
        {"meta not an object",
         R"({"meta":"OK"})",
         {},
         "$.meta: expected an object, found a string"},
        {"number msg",
         R"({"meta":{"msg":404}})",
         {},
         "$.meta.msg: expected a string, found a number"},
    });
}

// The reported failure follows the record's field order, not the key order in the body. data is
// checked before meta, earlier items before later ones, and id before title. images is descended
// fully before title, and there original's error is reported ahead of looping's.
TEST(GifContent, ReportsTheFirstFailureInFieldOrderDepthFirst) {
    servicetest::expectDecoding<GifContent>({
        {"data before meta",
         R"({"meta":{"status":"x"},"data":[{"title":1}]})",
         {},
         "$.data[0].title: expected a string, found a number"},
        {"earlier item first",
         R"({"data":[{"title":1},{"id":2}]})",
         {},
         "$.data[0].title: expected a string, found a number"},
        {"id before title whatever the key order",
         pageWithItem(R"("title":1,"id":2)"),
         {},
         "$.data[0].id: expected a string, found a number"},
        {"images before title, depth first",
         pageWithItem(R"("title":2,"images":{"looping":{"mp4":1},"original":{"url":1}})"),
         {},
         "$.data[0].images.original.url: expected a string, found a number"},
    });
}

// Bodies that the JSON parser itself rejects cover several cases: empty input, truncation, a
// broken array, a partial literal, trailing text, raw non-text bytes, and a number beyond double
// range (1e400). All share one prefix; the text after it is not fixed.
TEST(GifContent, RefusesTextThatIsNotJson) {
    const std::vector<std::string> bodies = {"",
                                             "{",
                                             R"({"data":[}])",
                                             "nul",
                                             R"({"data":[]} trailing)",
                                             "\xff\xfe",
                                             R"({"_score":1e400})"};
    for (const auto& body : bodies) {
        SCOPED_TRACE(body);
        const auto result = varnelo::decodeJson<GifContent>(body);
        ASSERT_FALSE(result.hasValue());
        EXPECT_EQ(result.error().domain, varnelo::jsonDecodingErrorDomain);
        // rfind(prefix, 0) returns 0 only when the description starts with the prefix, so this is
        // a starts-with check.
        EXPECT_EQ(result.error().description.rfind("$: not valid JSON: ", 0), 0u)
            << result.error().description;
    }
}

// keyText maps an enum case to the service's key text, and codingKey maps text back. codingKey
// returns nullopt for text not in the table, such as a key without its underscore, a differently
// cased key, or the field's own C++ name.
TEST(GifContent, KeyTablesMapFieldsAndTextsBothWays) {
    using varnelo::codingKey;
    using varnelo::keyText;
    EXPECT_EQ(keyText<Content>(Content::CodingKeys::score), "_score");
    EXPECT_EQ(keyText<Content>(Content::CodingKeys::bitlyGIFURL), "bitly_gif_url");
    EXPECT_EQ(keyText<Content>(Content::CodingKeys::isSticker), "is_sticker");
    EXPECT_EQ(keyText<Pagination>(Pagination::CodingKeys::totalCount), "total_count");
    EXPECT_EQ(keyText<Meta>(Meta::CodingKeys::responseID), "response_id");
    EXPECT_EQ(codingKey<Content>("source_post_url"), Content::CodingKeys::sourcePostURL);
    EXPECT_EQ(codingKey<GifContent>("pagination"), GifContent::CodingKeys::pagination);
    EXPECT_EQ(codingKey<Content>("score"), std::nullopt);
    EXPECT_EQ(codingKey<Content>("Title"), std::nullopt);
    EXPECT_EQ(codingKey<Content>("sourcePostURL"), std::nullopt);
    // The loop casts each int from 0 through score to a key, so it relies on the enum cases
    // running without gaps from zero up to score. Each key must survive a round trip from enum to
    // text and back.
    for (int row = 0; row <= static_cast<int>(Content::CodingKeys::score); ++row) {
        const auto key = static_cast<Content::CodingKeys>(row);
        EXPECT_EQ(codingKey<Content>(keyText<Content>(key)), key) << row;
    }
}

TEST(GifContent, EncodesFieldsInDeclarationOrderLeavingAbsentOnesOut) {
    EXPECT_EQ(varnelo::encodeJson(GifContent{}), "{}");
    EXPECT_EQ(varnelo::encodeJson(pageOf({})), R"({"data":[]})");
    EXPECT_EQ(varnelo::encodeJson(Pagination{.count = 30, .offset = -2}),
              R"({"count":30,"offset":-2})");
    EXPECT_EQ(varnelo::encodeJson(Content{.id = "x",
                                          .isSticker = 0,
                                          .images = Gif{.looping = varnelo::Looping{}},
                                          .title = "",
                                          .score = 12.0}),
              R"({"id":"x","is_sticker":0,"images":{"looping":{}},"title":"","_score":12.0})");
}
