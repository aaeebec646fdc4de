/*
 * Tests the decoding of an item's "images" object into Gif and its rendition records, and the key
 * tables that map each record's CodingKeys to JSON texts and back. pageWithImages puts a JSON
 * fragment in as the images of the only item of a page, and pageWithGif builds the GifContent
 * expected from it, so each case compares a whole decoded page. servicetest::expectDecoding takes
 * rows of a name, the JSON, the expected value and an expected error text. An empty error text
 * marks a row that must decode. expectOnlyExactKeysMatch walks every row of a record's key table.
 */
#include "DecodingCases.h"
#include "Varnelo/service/Gif.h"
#include "Varnelo/service/GifContent.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>

using varnelo::Content;
using varnelo::DownsizedSmall;
using varnelo::FixedHeight;
using varnelo::Gif;
using varnelo::GifContent;
using varnelo::Looping;
using varnelo::The480_WStill;

namespace {

// Renditions are only ever decoded as the "images" of an item of a page.
std::string pageWithImages(const std::string& images) {
    // For images "{}" this gives {"data":[{"images":{}}]}.
    return R"({"data":[{"images":)" + images + "}]}";
}

// Takes an optional so that a null "images" can be expected as absent, which differs from an empty
// Gif.
GifContent pageWithGif(std::optional<Gif> images) {
    return GifContent{.data = std::vector{Content{.images = std::move(images)}}};
}

// A key is compared in a few overlapping word loads whose split depends on its length, so a
// key altered at any one position, shortened or lengthened must never be taken for itself.
template <class Record> void expectOnlyExactKeysMatch() {
    // The row count comes from the tuple size of codingFields(), and each index below it is cast
    // to a key, so the loop covers the whole table.
    constexpr auto rows = std::tuple_size_v<decltype(Record::codingFields())>;
    for (std::size_t row = 0; row < rows; ++row) {
        const auto key = static_cast<typename Record::CodingKeys>(row);
        const std::string text(varnelo::keyText<Record>(key));
        for (std::size_t position = 0; position < text.size(); ++position) {
            std::string altered = text;
            // XOR with 0x20 flips the ASCII case bit. For example '4' (0x34) becomes the control
            // character 0x14 and 'a' becomes 'A', so the altered text cannot be any key and must
            // give nullopt.
            altered[position] ^= 0x20; // no key has a capital letter or a control character
            EXPECT_EQ(varnelo::codingKey<Record>(altered), std::nullopt) << altered;
        }
        // A shortened key may be the text of another key, so this only requires that it does not
        // map back to the same key.
        EXPECT_NE(varnelo::codingKey<Record>(text.substr(0, text.size() - 1)), key) << text;
        // A lengthened key may also be another key's text, so again only a different result is
        // required.
        EXPECT_NE(varnelo::codingKey<Record>(text + "s"), key) << text;
    }
}

} // namespace

TEST(Gif, KeysMatchOnlyExactly) {
    // The comments give the spread of key lengths in each table, so many different load splits are
    // exercised.
    expectOnlyExactKeysMatch<Gif>();         // 7 to 24 characters
    expectOnlyExactKeysMatch<FixedHeight>(); // 3 to 9
    expectOnlyExactKeysMatch<Content>();     // 2 to 17
}

TEST(Gif, DecodesRenditionsByTheirKinds) {
    // A null rendition counts as missing, but an empty object gives a rendition with every field
    // absent. Each rendition key decodes into its own record type, so keys that type lacks are
    // dropped, such as url on preview or frames on downsized. Texts are kept unparsed. In the last
    // row both renditions are wrong, yet the error names fixed_height_still, so fields are checked
    // in Gif's field order, not the JSON's.
    servicetest::expectDecoding<GifContent>({
        {"empty images", pageWithImages("{}"), pageWithGif(Gif{}), ""},
        {"null images", pageWithImages("null"), pageWithGif(std::nullopt), ""},
        {"null rendition is absent", pageWithImages(R"({"original":null})"), pageWithGif(Gif{}),
         ""},
        {"empty rendition is present", pageWithImages(R"({"original":{}})"),
         pageWithGif(Gif{.original = FixedHeight{}}), ""},
        {"480w_still", pageWithImages(R"({"480w_still":{"url":"s.jpg","width":"480"}})"),
         pageWithGif(Gif{.the480WStill = The480_WStill{.url = "s.jpg", .width = "480"}}), ""},
        {"MP4-only kinds ignore url", pageWithImages(R"({"preview":{"url":"p.gif","mp4":"p.mp4"},
                            "original_mp4":{"url":"o.gif","mp4_size":"9"}})"),
         pageWithGif(Gif{.preview = DownsizedSmall{.mp4 = "p.mp4"},
                         .originalMp4 = DownsizedSmall{.mp4Size = "9"}}),
         ""},
        {"frames and hash reach FixedHeight only",
         pageWithImages(R"({"fixed_width":{"frames":"15","hash":"ab"},
                            "downsized":{"frames":"15","hash":"ab","size":"1"}})"),
         pageWithGif(Gif{.fixedWidth = FixedHeight{.frames = "15", .hash = "ab"},
                         .downsized = The480_WStill{.size = "1"}}),
         ""},
        {"looping with mp4 only", pageWithImages(R"({"looping":{"mp4":"l.mp4"}})"),
         pageWithGif(Gif{.looping = Looping{.mp4 = "l.mp4"}}), ""},
        {"texts kept as sent",
         pageWithImages(R"({"original":{"width":"","height":"0200","size":"n/a"}})"),
         pageWithGif(Gif{.original = FixedHeight{.width = "", .height = "0200", .size = "n/a"}}),
         ""},
        {"unknown renditions and rendition keys ignored",
         pageWithImages(
             R"({"hd":{"mp4":1},"4w_still":[],"fixed_height":{"mp4_width":[],"webp":"w"}})"),
         pageWithGif(Gif{.fixedHeight = FixedHeight{.webp = "w"}}), ""},
        {"keys differing in case are not matched", pageWithImages(R"({"Original":{"URL":"x"}})"),
         pageWithGif(Gif{}), ""},

        {"number width in original",
         pageWithImages(R"({"original":{"width":480}})"),
         {},
         "$.data[0].images.original.width: expected a string, found a number"},
        {"number in a still",
         pageWithImages(R"({"480w_still":{"height":270}})"),
         {},
         "$.data[0].images.480w_still.height: expected a string, found a number"},
        {"boolean in an MP4-only kind",
         pageWithImages(R"({"original_mp4":{"mp4":true}})"),
         {},
         "$.data[0].images.original_mp4.mp4: expected a string, found a boolean"},
        {"array in looping",
         pageWithImages(R"({"looping":{"mp4_size":[]}})"),
         {},
         "$.data[0].images.looping.mp4_size: expected a string, found an array"},
        {"rendition as text",
         pageWithImages(R"({"fixed_height":"200.gif"})"),
         {},
         "$.data[0].images.fixed_height: expected an object, found a string"},
        {"first rendition in field order fails",
         pageWithImages(R"({"preview_gif":{"url":1},"fixed_height_still":{"url":2}})"),
         {},
         "$.data[0].images.fixed_height_still.url: expected a string, found a number"},
    });
}

TEST(Gif, KeyTablesMapFieldsAndTextsBothWays) {
    using varnelo::codingKey;
    using varnelo::keyText;
    EXPECT_EQ(keyText<Gif>(Gif::CodingKeys::the480WStill), "480w_still");
    EXPECT_EQ(keyText<Gif>(Gif::CodingKeys::previewGIF), "preview_gif");
    EXPECT_EQ(keyText<FixedHeight>(FixedHeight::CodingKeys::webpSize), "webp_size");
    EXPECT_EQ(keyText<DownsizedSmall>(DownsizedSmall::CodingKeys::mp4Size), "mp4_size");
    EXPECT_EQ(codingKey<Gif>("original_mp4"), Gif::CodingKeys::originalMp4);
    EXPECT_EQ(codingKey<Looping>("mp4"), Looping::CodingKeys::mp4);
    // Tables are per record: Looping lists "mp4" but The480_WStill does not.
    EXPECT_EQ(codingKey<The480_WStill>("mp4"), std::nullopt);
    // "hd" is in no Gif row, which is why the decoding cases ignore it.
    EXPECT_EQ(codingKey<Gif>("hd"), std::nullopt);
    // The round trip covers every key value from 0 up to previewGIF's.
    for (int row = 0; row <= static_cast<int>(Gif::CodingKeys::previewGIF); ++row) {
        const auto key = static_cast<Gif::CodingKeys>(row);
        EXPECT_EQ(codingKey<Gif>(keyText<Gif>(key)), key) << row;
    }
}
