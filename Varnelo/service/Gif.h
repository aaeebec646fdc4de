/*
 * Declares the records that one item's renditions decode into, each with a field table tying every
 * member to its snake_case JSON key through CodingField. Every member is std::optional, so any key
 * may be missing and its member stays absent. The four rendition records sit inside Gif, each of
 * whose members holds one of them. A key's text must match the table exactly, case included, for
 * codingKey to find its field.
 */
#pragma once

#include "Varnelo/service/CodingField.h"

#include <optional>
#include <string>

namespace varnelo {

// The renditions of one item, as the service's "images" object names them. Every field is
// text exactly as sent: dimensions and sizes are converted by whoever needs a number.

// A rendition with its GIF, MP4 and WebP files.
struct FixedHeight {
    // All ten members are optional, so a rendition that sends only some of these keys leaves the
    // rest absent.
    std::optional<std::string> url{};
    std::optional<std::string> width{};
    std::optional<std::string> height{};
    std::optional<std::string> size{};
    std::optional<std::string> mp4{};
    std::optional<std::string> mp4Size{};
    std::optional<std::string> webp{};
    std::optional<std::string> webpSize{};
    std::optional<std::string> frames{};
    std::optional<std::string> hash{};

    // Each case must sit at the same position as its row in codingFields: keyText and codingKey
    // assert that a case's value equals its row, so adding a field means adding the member, the
    // case and the row at the same place in all three.
    enum class CodingKeys { url, width, height, size, mp4, mp4Size, webp, webpSize, frames, hash };
    static constexpr auto codingFields() {
        using Keys = CodingKeys;
        // Ten keys give a lookup table of bit_ceil(40) = 64 slots.
        return std::tuple{codingField(Keys::url, "url", &FixedHeight::url),
                          codingField(Keys::width, "width", &FixedHeight::width),
                          codingField(Keys::height, "height", &FixedHeight::height),
                          codingField(Keys::size, "size", &FixedHeight::size),
                          codingField(Keys::mp4, "mp4", &FixedHeight::mp4),
                          codingField(Keys::mp4Size, "mp4_size", &FixedHeight::mp4Size),
                          codingField(Keys::webp, "webp", &FixedHeight::webp),
                          codingField(Keys::webpSize, "webp_size", &FixedHeight::webpSize),
                          codingField(Keys::frames, "frames", &FixedHeight::frames),
                          codingField(Keys::hash, "hash", &FixedHeight::hash)};
    }
    // Two renditions are equal only when every field matches, an absent field matching only an
    // absent one.
    bool operator==(const FixedHeight&) const = default;
};

// A rendition with one file: a still image, a WebP or a GIF.
struct The480_WStill {
    std::optional<std::string> url{};
    std::optional<std::string> width{};
    std::optional<std::string> height{};
    std::optional<std::string> size{};

    enum class CodingKeys { url, width, height, size };
    static constexpr auto codingFields() {
        using Keys = CodingKeys;
        // Four keys give bit_ceil(16) = 16 slots in the lookup table.
        return std::tuple{codingField(Keys::url, "url", &The480_WStill::url),
                          codingField(Keys::width, "width", &The480_WStill::width),
                          codingField(Keys::height, "height", &The480_WStill::height),
                          codingField(Keys::size, "size", &The480_WStill::size)};
    }
    bool operator==(const The480_WStill&) const = default;
};

// A rendition with an MP4 file only.
struct DownsizedSmall {
    std::optional<std::string> width{};
    std::optional<std::string> height{};
    std::optional<std::string> mp4{};
    std::optional<std::string> mp4Size{};

    // Unlike the other renditions, this record has no url key, so codingKey finds no case for
    // "url" here.
    enum class CodingKeys { width, height, mp4, mp4Size };
    static constexpr auto codingFields() {
        using Keys = CodingKeys;
        // The mp4_size text also appears in FixedHeight's table; each record gets its own key
        // index, so keys shared between records never meet.
        return std::tuple{codingField(Keys::width, "width", &DownsizedSmall::width),
                          codingField(Keys::height, "height", &DownsizedSmall::height),
                          codingField(Keys::mp4, "mp4", &DownsizedSmall::mp4),
                          codingField(Keys::mp4Size, "mp4_size", &DownsizedSmall::mp4Size)};
    }
    bool operator==(const DownsizedSmall&) const = default;
};

// The looping MP4 rendition.
struct Looping {
    std::optional<std::string> mp4{};
    std::optional<std::string> mp4Size{};

    // Two keys need only bit_ceil(8) = 8 slots.
    enum class CodingKeys { mp4, mp4Size };
    static constexpr auto codingFields() {
        using Keys = CodingKeys;
        return std::tuple{codingField(Keys::mp4, "mp4", &Looping::mp4),
                          codingField(Keys::mp4Size, "mp4_size", &Looping::mp4Size)};
    }
    bool operator==(const Looping&) const = default;
};

// The 23 named renditions of one item.
struct Gif {
    // Members are not grouped by rendition type; the order here, the enum's and the table's must
    // stay the same, since a case's value is its row.
    std::optional<The480_WStill> fixedHeightStill{};
    std::optional<The480_WStill> originalStill{};
    std::optional<FixedHeight> fixedWidth{};
    std::optional<The480_WStill> fixedHeightSmallStill{};
    std::optional<FixedHeight> fixedHeightDownsampled{};
    std::optional<DownsizedSmall> preview{};
    std::optional<FixedHeight> fixedHeightSmall{};
    std::optional<The480_WStill> downsizedStill{};
    std::optional<The480_WStill> downsized{};
    std::optional<The480_WStill> downsizedLarge{};
    std::optional<The480_WStill> fixedWidthSmallStill{};
    std::optional<The480_WStill> previewWebp{};
    std::optional<The480_WStill> fixedWidthStill{};
    // The JSON key "480w_still" starts with a digit, which no C++ name can, so only the table ties
    // it to this member.
    std::optional<The480_WStill> the480WStill{};
    std::optional<FixedHeight> fixedWidthSmall{};
    std::optional<DownsizedSmall> downsizedSmall{};
    std::optional<FixedHeight> fixedWidthDownsampled{};
    std::optional<The480_WStill> downsizedMedium{};
    std::optional<FixedHeight> original{};
    std::optional<FixedHeight> fixedHeight{};
    std::optional<Looping> looping{};
    std::optional<DownsizedSmall> originalMp4{};
    std::optional<The480_WStill> previewGIF{};

    // Twenty-three cases, rows 0 to 22; the index stores each row plus one in a byte, which the
    // check for fewer than 255 keys keeps in range.
    enum class CodingKeys {
        fixedHeightStill,
        originalStill,
        fixedWidth,
        fixedHeightSmallStill,
        fixedHeightDownsampled,
        preview,
        fixedHeightSmall,
        downsizedStill,
        downsized,
        downsizedLarge,
        fixedWidthSmallStill,
        previewWebp,
        fixedWidthStill,
        the480WStill,
        fixedWidthSmall,
        downsizedSmall,
        fixedWidthDownsampled,
        downsizedMedium,
        original,
        fixedHeight,
        looping,
        originalMp4,
        previewGIF,
    };
    // Twenty-three keys give bit_ceil(92) = 128 slots, so at most 23 of 128 are filled; the
    // longest keys, such as fixed_height_small_still, have 24 characters and fit the 32-byte
    // padded copies the lookup compares against.
    static constexpr auto codingFields() {
        using Keys = CodingKeys;
        return std::tuple{
            codingField(Keys::fixedHeightStill, "fixed_height_still", &Gif::fixedHeightStill),
            codingField(Keys::originalStill, "original_still", &Gif::originalStill),
            codingField(Keys::fixedWidth, "fixed_width", &Gif::fixedWidth),
            codingField(Keys::fixedHeightSmallStill, "fixed_height_small_still",
                        &Gif::fixedHeightSmallStill),
            codingField(Keys::fixedHeightDownsampled, "fixed_height_downsampled",
                        &Gif::fixedHeightDownsampled),
            codingField(Keys::preview, "preview", &Gif::preview),
            codingField(Keys::fixedHeightSmall, "fixed_height_small", &Gif::fixedHeightSmall),
            codingField(Keys::downsizedStill, "downsized_still", &Gif::downsizedStill),
            codingField(Keys::downsized, "downsized", &Gif::downsized),
            codingField(Keys::downsizedLarge, "downsized_large", &Gif::downsizedLarge),
            codingField(Keys::fixedWidthSmallStill, "fixed_width_small_still",
                        &Gif::fixedWidthSmallStill),
            codingField(Keys::previewWebp, "preview_webp", &Gif::previewWebp),
            codingField(Keys::fixedWidthStill, "fixed_width_still", &Gif::fixedWidthStill),
            codingField(Keys::the480WStill, "480w_still", &Gif::the480WStill),
            codingField(Keys::fixedWidthSmall, "fixed_width_small", &Gif::fixedWidthSmall),
            codingField(Keys::downsizedSmall, "downsized_small", &Gif::downsizedSmall),
            codingField(Keys::fixedWidthDownsampled, "fixed_width_downsampled",
                        &Gif::fixedWidthDownsampled),
            codingField(Keys::downsizedMedium, "downsized_medium", &Gif::downsizedMedium),
            codingField(Keys::original, "original", &Gif::original),
            codingField(Keys::fixedHeight, "fixed_height", &Gif::fixedHeight),
            codingField(Keys::looping, "looping", &Gif::looping),
            codingField(Keys::originalMp4, "original_mp4", &Gif::originalMp4),
            codingField(Keys::previewGIF, "preview_gif", &Gif::previewGIF)};
    }
    // Equality walks all 23 members and, inside each present one, every field of its rendition.
    bool operator==(const Gif&) const = default;
};

} // namespace varnelo
