/*
 * Plain records for one page of the GIF service's JSON answer. GifContent holds the item list and
 * the paging and status blocks, and each Content holds one item's texts, its renditions and its
 * score. Each record lists its fields once in codingFields, pairing a CodingKeys value with the
 * JSON key and the member. The decoder and encoder in JsonCoding.cpp walk that tuple, so a field
 * left out of it is neither read nor written. When decoding, a key that is missing or null leaves
 * its field absent, keys the tuple does not list are skipped, and of a key sent twice the first
 * wins.
 */
#pragma once

#include "Varnelo/service/CodingField.h"
#include "Varnelo/service/Gif.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varnelo {

// One page of a trending or search answer, its items and its paging and status blocks. Every
// field is optional, and absent is distinct from an empty text, an empty list or zero.

// The paging block, as the service reports it.
struct Pagination {
    // The service may send a number with a zero fraction, such as 30.0, and it is accepted; a
    // fraction such as 30.5, or a number above the signed 64-bit range, fails the whole decode.
    std::optional<std::int64_t> totalCount{};
    std::optional<std::int64_t> count{};
    std::optional<std::int64_t> offset{};

    enum class CodingKeys { totalCount, count, offset };
    static constexpr auto codingFields() {
        using Keys = CodingKeys;
        // The tuple's order is the declaration order the decoder uses to pick which failure to
        // report: when several fields are malformed, the error names the one listed earliest.
        // Every member is optional, so no key here is required.
        return std::tuple{codingField(Keys::totalCount, "total_count", &Pagination::totalCount),
                          codingField(Keys::count, "count", &Pagination::count),
                          codingField(Keys::offset, "offset", &Pagination::offset)};
    }
    // Compares every field, so an absent count differs from a count of 0, and two absent fields
    // are equal.
    bool operator==(const Pagination&) const = default;
};

// The status block.
struct Meta {
    std::optional<std::int64_t> status{};
    std::optional<std::string> msg{};
    std::optional<std::string> responseID{};

    enum class CodingKeys { status, msg, responseID };
    static constexpr auto codingFields() {
        using Keys = CodingKeys;
        // The JSON key is "response_id"; the decoder matches keys by the text given here, not by
        // the member's name.
        return std::tuple{codingField(Keys::status, "status", &Meta::status),
                          codingField(Keys::msg, "msg", &Meta::msg),
                          codingField(Keys::responseID, "response_id", &Meta::responseID)};
    }
    bool operator==(const Meta&) const = default;
};

// One item of the service: the application's item type, copied by value from screen to screen.
struct Content {
    std::optional<std::string> type{};
    std::optional<std::string> id{};
    std::optional<std::string> slug{};
    std::optional<std::string> url{};
    std::optional<std::string> bitlyGIFURL{};
    std::optional<std::string> bitlyURL{};
    std::optional<std::string> embedURL{};
    std::optional<std::string> username{};
    std::optional<std::string> source{};
    std::optional<std::string> rating{};
    std::optional<std::string> contentURL{};
    std::optional<std::string> sourceTLD{};
    std::optional<std::string> sourcePostURL{};
    // A number, not a JSON boolean.
    std::optional<std::int64_t> isSticker{};
    std::optional<std::string> importDatetime{};
    std::optional<std::string> trendingDatetime{};
    // Decoded as a nested record, so a bad value inside it fails the whole page; for the fourth
    // item the error path reads "$.data[3].images." followed by the inner key.
    std::optional<Gif> images{};
    std::optional<std::string> title{};
    // Read from the key "_score". Any JSON number is accepted, a whole number included; a string
    // fails the decode.
    std::optional<double> score{};

    enum class CodingKeys {
        type,
        id,
        slug,
        url,
        bitlyGIFURL,
        bitlyURL,
        embedURL,
        username,
        source,
        rating,
        contentURL,
        sourceTLD,
        sourcePostURL,
        isSticker,
        importDatetime,
        trendingDatetime,
        images,
        title,
        score,
    };
    static constexpr auto codingFields() {
        using Keys = CodingKeys;
        return std::tuple{
            codingField(Keys::type, "type", &Content::type),
            codingField(Keys::id, "id", &Content::id),
            codingField(Keys::slug, "slug", &Content::slug),
            codingField(Keys::url, "url", &Content::url),
            codingField(Keys::bitlyGIFURL, "bitly_gif_url", &Content::bitlyGIFURL),
            codingField(Keys::bitlyURL, "bitly_url", &Content::bitlyURL),
            codingField(Keys::embedURL, "embed_url", &Content::embedURL),
            codingField(Keys::username, "username", &Content::username),
            codingField(Keys::source, "source", &Content::source),
            codingField(Keys::rating, "rating", &Content::rating),
            codingField(Keys::contentURL, "content_url", &Content::contentURL),
            codingField(Keys::sourceTLD, "source_tld", &Content::sourceTLD),
            codingField(Keys::sourcePostURL, "source_post_url", &Content::sourcePostURL),
            codingField(Keys::isSticker, "is_sticker", &Content::isSticker),
            codingField(Keys::importDatetime, "import_datetime", &Content::importDatetime),
            codingField(Keys::trendingDatetime, "trending_datetime", &Content::trendingDatetime),
            codingField(Keys::images, "images", &Content::images),
            codingField(Keys::title, "title", &Content::title),
            codingField(Keys::score, "_score", &Content::score)};
    }
    // Compares all nineteen fields, the renditions and score included, so two copies of one item
    // with different scores are unequal.
    bool operator==(const Content&) const = default;
};

// A text field of one of the item's renditions; none when the item has no images, no such
// rendition or no such field.
template <class Rendition>
[[nodiscard]] std::optional<std::string>
renditionField(const Content& item, std::optional<Rendition> Gif::*rendition,
               std::optional<std::string> Rendition::*field) {
    // The three missing levels all give none: absent images, an absent rendition, and an absent
    // field at the next line.
    if (!item.images || !((*item.images).*rendition))
        return std::nullopt;
    // The field's optional is returned as it is, copied out of the item.
    return (*((*item.images).*rendition)).*field;
}

// One page of items.
struct GifContent {
    // This is absent when the key is missing or null, and empty when the answer sends []. A single
    // malformed item fails the whole page; it is not skipped.
    std::optional<std::vector<Content>> data{};
    std::optional<Pagination> pagination{};
    std::optional<Meta> meta{};

    enum class CodingKeys { data, pagination, meta };
    static constexpr auto codingFields() {
        using Keys = CodingKeys;
        return std::tuple{codingField(Keys::data, "data", &GifContent::data),
                          codingField(Keys::pagination, "pagination", &GifContent::pagination),
                          codingField(Keys::meta, "meta", &GifContent::meta)};
    }
    // A page whose data list is absent is unequal to one with an empty list.
    bool operator==(const GifContent&) const = default;
};

} // namespace varnelo
