#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace varnelo {

// A service record lists its fields once, as a table of CodingField entries in declaration
// order, and one generic walker (JsonCoding.h) decodes and encodes every record from that
// table. Each record also declares `enum class CodingKeys` with one case per field, in the same
// order; the table ties each case to its JSON key and to the member that holds it.
//
// A member of type std::optional<T> is an optional field; any other member is required.
// Members are written `field{}` so that code may name only the fields it sets
// (`Content{.id = "x"}`), the others staying absent.
template <class Record, class Key, class Member> struct CodingField {
    using MemberType = Member;
    Key key;
    std::string_view text;
    Member Record::*member;
};

template <class Record, class Key, class Member>
constexpr CodingField<Record, Key, Member> codingField(Key key, std::string_view text,
                                                       Member Record::*member) {
    return {key, text, member};
}

template <class Record>
concept CodedRecord = std::is_enum_v<typename Record::CodingKeys> && requires {
    Record::codingFields();
};

namespace detail {

template <CodedRecord Record> constexpr auto makeKeyTexts() {
    return std::apply(
        [](auto... field) { return std::array<std::string_view, sizeof...(field)>{field.text...}; },
        Record::codingFields());
}

template <CodedRecord Record> inline constexpr auto keyTexts = makeKeyTexts<Record>();

// The CodingKeys cases must follow the table's order, so a case's value is its row.
template <CodedRecord Record> constexpr bool keysFollowTableOrder() {
    return std::apply(
        [](auto... field) {
            std::size_t row = 0;
            return ((static_cast<std::size_t>(field.key) == row++) && ...);
        },
        Record::codingFields());
}

// Length and three characters tell the keys of one table apart well enough, and cost the same
// for every key, however long.
constexpr std::uint32_t keyHash(std::string_view text) {
    if (text.empty())
        return 0;
    const auto at = [&](std::size_t position) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(text[position]));
    };
    return static_cast<std::uint32_t>(text.size()) * 0x9E3779B1u ^ at(0) * 0x85EBCA77u ^
           at(text.size() / 2) * 0xC2B2AE3Du ^ at(text.size() - 1) * 0x27D4EB2Fu;
}

// An open-addressing table from key text to row, built at compile time. Decoding looks up
// every key of every object, so this lookup is the walker's inner loop; a table four times
// the number of keys keeps probes short and ends most misses (unknown keys) at once.
template <std::size_t Count> struct KeyIndex {
    static constexpr std::size_t slotCount = std::bit_ceil(Count * 4);
    static constexpr std::size_t mask = slotCount - 1;
    std::array<std::uint8_t, slotCount> rowPlusOne{}; // 0: empty slot
};

template <CodedRecord Record> constexpr auto makeKeyIndex() {
    constexpr auto& texts = keyTexts<Record>;
    static_assert(texts.size() < 255);
    KeyIndex<texts.size()> index;
    for (std::size_t row = 0; row < texts.size(); ++row) {
        std::size_t slot = keyHash(texts[row]) & index.mask;
        while (index.rowPlusOne[slot] != 0)
            slot = (slot + 1) & index.mask;
        index.rowPlusOne[slot] = static_cast<std::uint8_t>(row + 1);
    }
    return index;
}

template <CodedRecord Record> inline constexpr auto keyIndex = makeKeyIndex<Record>();

// Keys are a few characters long, so comparing them in line beats a call to memcmp, which
// `==` on string views becomes.
constexpr bool sameText(std::string_view left, std::string_view right) {
    if (left.size() != right.size())
        return false;
    for (std::size_t position = 0; position < left.size(); ++position)
        if (left[position] != right[position])
            return false;
    return true;
}

} // namespace detail

// The JSON key of a field.
template <CodedRecord Record> constexpr std::string_view keyText(typename Record::CodingKeys key) {
    static_assert(detail::keysFollowTableOrder<Record>());
    return detail::keyTexts<Record>[static_cast<std::size_t>(key)];
}

// The field whose key is exactly `text` (case included), or none.
template <CodedRecord Record>
constexpr std::optional<typename Record::CodingKeys> codingKey(std::string_view text) {
    static_assert(detail::keysFollowTableOrder<Record>());
    constexpr auto& index = detail::keyIndex<Record>;
    for (std::size_t slot = detail::keyHash(text) & index.mask; index.rowPlusOne[slot] != 0;
         slot = (slot + 1) & index.mask) {
        const std::size_t row = index.rowPlusOne[slot] - 1u;
        if (detail::sameText(detail::keyTexts<Record>[row], text))
            return static_cast<typename Record::CodingKeys>(row);
    }
    return std::nullopt;
}

} // namespace varnelo
