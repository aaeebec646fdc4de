#include "Varnelo/store/LocalGif.h"

#include <gtest/gtest.h>

using varnelo::Content;
using varnelo::FixedHeight;
using varnelo::LocalGif;

namespace {

LocalGif storedFavourite() {
    LocalGif favourite;
    favourite.id = "abc123";
    favourite.type = "gif";
    favourite.url = "https://media.example/abc123/giphy.gif";
    favourite.userID = "user";
    favourite.source = "source";
    favourite.rating = "pg";
    favourite.title = "Spinning cat";
    favourite.score = 3.5;
    favourite.width = "200";
    favourite.mp4 = "https://media.example/abc123/giphy.mp4";
    favourite.mp4FixedWidth = "https://media.example/abc123/200.mp4";
    favourite.mp4Size = "12345";
    favourite.height = "200";
    favourite.collectionHeight = "480";
    favourite.importDatetime = "2026-12-13T19:00:00.123Z";
    favourite.synched = true;
    return favourite;
}

FixedHeight rendition(std::optional<std::string> url, std::string width, std::string height,
                      std::string mp4, std::optional<std::string> mp4Size) {
    FixedHeight result;
    result.url = std::move(url);
    result.width = std::move(width);
    result.height = std::move(height);
    result.mp4 = std::move(mp4);
    result.mp4Size = std::move(mp4Size);
    return result;
}

TEST(LocalGif, StartsWithEveryPropertyAtItsInitialValue) {
    const LocalGif favourite;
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
    EXPECT_EQ(names, "id type url userID source rating title score width mp4 mp4FixedWidth "
                     "mp4Size height collectionHeight importDatetime synched ");
    EXPECT_EQ(LocalGif::fromRow(storedFavourite().toRow()), storedFavourite());
}

TEST(LocalGif, BecomesTheContentTheGridShows) {
    Content expected;
    expected.type = "gif";
    expected.id = "abc123";
    expected.url = "https://media.example/abc123/giphy.gif";
    expected.rating = "pg";
    expected.importDatetime = "2026-12-13T19:00:00.123Z";
    expected.title = "Spinning cat";
    expected.score = 0.0;
    expected.images.emplace();
    expected.images->fixedWidth =
        rendition(std::nullopt, "200", "480", "https://media.example/abc123/200.mp4", std::nullopt);
    expected.images->original = rendition("https://media.example/abc123/giphy.gif", "200", "480",
                                          "https://media.example/abc123/giphy.mp4", "12345");
    expected.images->fixedHeight =
        rendition(std::nullopt, "200", "200", "https://media.example/abc123/200.mp4", std::nullopt);

    const Content content = storedFavourite().toContent();
    EXPECT_EQ(content, expected);
    EXPECT_EQ(content.images->fixedWidth->mp4, content.images->fixedHeight->mp4);
    EXPECT_FALSE(content.images->originalMp4.has_value());
}

TEST(LocalGif, EmptyTextsStayPresentInTheContent) {
    const Content content = LocalGif{}.toContent();
    EXPECT_EQ(content.url, std::optional<std::string>(""));
    EXPECT_EQ(content.id, std::optional<std::string>(""));
    EXPECT_EQ(content.title, std::optional<std::string>(""));
    ASSERT_TRUE(content.images && content.images->original);
    EXPECT_EQ(content.images->original->url, std::optional<std::string>(""));
    EXPECT_EQ(content.images->original->mp4Size, std::optional<std::string>(""));
    EXPECT_EQ(content.score, std::optional<double>(0.0));
    EXPECT_FALSE(content.username.has_value());
    EXPECT_FALSE(content.slug.has_value());
}

} // namespace
