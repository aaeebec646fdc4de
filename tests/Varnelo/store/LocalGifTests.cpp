/*
 * Checks the stored favourite record: its empty defaults, its sixteen-column table keyed by id
 * with a lossless row round trip, and how toContent spreads the record's fields over the grid's
 * Content. One fully filled record from storedFavourite feeds the round-trip and mapping cases. A
 * default record shows that empty texts come through as present empty strings.
 */
#include "Varnelo/store/LocalGif.h"

#include <gtest/gtest.h>

using varnelo::Content;
using varnelo::FixedHeight;
using varnelo::Gif;
using varnelo::LocalGif;

namespace {

// Every field is set to a value unlike its default, so a field lost in the row round trip or in
// the mapping would show up as a mismatch.
LocalGif storedFavourite() {
    return LocalGif{.id = "abc123",
                    .type = "gif",
                    .url = "https://media.example/abc123/giphy.gif",
                    .userID = "user",
                    .source = "source",
                    .rating = "pg",
                    .title = "Spinning cat",
                    .score = 3.5,
                    .width = "200",
                    .mp4 = "https://media.example/abc123/giphy.mp4",
                    .mp4FixedWidth = "https://media.example/abc123/200.mp4",
                    .mp4Size = "12345",
                    .height = "200",
                    .collectionHeight = "480",
                    .importDatetime = "2026-12-13T19:00:00.123Z",
                    .synched = true};
}

TEST(LocalGif, StartsWithEveryPropertyAtItsInitialValue) {
    const LocalGif favourite;
    // Pointers let one loop check all fourteen text fields; the number and the bool are checked
    // after it.
    for (const std::string* text :
         {&favourite.id, &favourite.type, &favourite.url, &favourite.userID, &favourite.source,
          &favourite.rating, &favourite.title, &favourite.width, &favourite.mp4,
          &favourite.mp4FixedWidth, &favourite.mp4Size, &favourite.height,
          &favourite.collectionHeight, &favourite.importDatetime})
        EXPECT_EQ(*text, "");
    EXPECT_EQ(favourite.score, 0.0);
    EXPECT_FALSE(favourite.synched);
    EXPECT_EQ(LocalGif::primaryKey(), "id");
}

TEST(LocalGif, StoresSixteenPropertiesKeyedById) {
    const auto& schema = LocalGif::schema();
    EXPECT_EQ(schema.table, "LocalGif");
    EXPECT_EQ(schema.primaryKey, "id");
    std::string names;
    for (const auto& column : schema.columns)
        names += column.name + " ";
    // Column order must follow the field order; the loop leaves a space after every name,
    // including the last.
    EXPECT_EQ(names, "id type url userID source rating title score width mp4 mp4FixedWidth "
                     "mp4Size height collectionHeight importDatetime synched ");
    // The row must rebuild an equal record, so every field has to survive toRow and fromRow.
    EXPECT_EQ(LocalGif::fromRow(storedFavourite().toRow()), storedFavourite());
}

TEST(LocalGif, BecomesTheContentTheGridShows) {
    const std::string smallMp4 = "https://media.example/abc123/200.mp4";
    // Traced from storedFavourite: width 200 and collectionHeight 480 size both the fixed-width
    // and the original image, height 200 goes only to the fixed-height image, mp4FixedWidth is the
    // mp4 of both small images, and score comes out 0 although the record holds 3.5.
    const Content expected{
        .type = "gif",
        .id = "abc123",
        .url = "https://media.example/abc123/giphy.gif",
        .rating = "pg",
        .importDatetime = "2026-12-13T19:00:00.123Z",
        .images = Gif{.fixedWidth = FixedHeight{.width = "200", .height = "480", .mp4 = smallMp4},
                      .original = FixedHeight{.url = "https://media.example/abc123/giphy.gif",
                                              .width = "200",
                                              .height = "480",
                                              .mp4 = "https://media.example/abc123/giphy.mp4",
                                              .mp4Size = "12345"},
                      .fixedHeight = FixedHeight{.width = "200", .height = "200", .mp4 = smallMp4}},
        .title = "Spinning cat",
        .score = 0.0};

    const Content content = storedFavourite().toContent();
    EXPECT_EQ(content, expected);
    EXPECT_EQ(content.images->fixedWidth->mp4, content.images->fixedHeight->mp4);
    // No original mp4 is set; the full-size mp4 reaches the content only through the original
    // image's mp4.
    EXPECT_FALSE(content.images->originalMp4.has_value());
}

TEST(LocalGif, EmptyTextsStayPresentInTheContent) {
    const Content content = LocalGif{}.toContent();
    // A default record's empty texts become present empty strings, not absent values.
    EXPECT_EQ(content.url, std::optional<std::string>(""));
    EXPECT_EQ(content.id, std::optional<std::string>(""));
    EXPECT_EQ(content.title, std::optional<std::string>(""));
    ASSERT_TRUE(content.images && content.images->original);
    EXPECT_EQ(content.images->original->url, std::optional<std::string>(""));
    EXPECT_EQ(content.images->original->mp4Size, std::optional<std::string>(""));
    EXPECT_EQ(content.score, std::optional<double>(0.0));
    // Username and slug stay absent even though userID is an empty string, so userID does not fill
    // username.
    EXPECT_FALSE(content.username.has_value());
    EXPECT_FALSE(content.slug.has_value());
}

} // namespace
