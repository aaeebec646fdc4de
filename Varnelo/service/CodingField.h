#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Each key again, in a zero-filled block of fixed size, so a comparison may load whole words of
// it without reading past its end.
struct PaddedKey {
    static constexpr std::size_t capacity = 32;
    std::array<char, capacity> bytes{};
    std::size_t size = 0;
};

template <CodedRecord Record> constexpr auto makePaddedKeys() {
    constexpr auto& texts = keyTexts<Record>;
    std::array<PaddedKey, texts.size()> keys{};
    for (std::size_t row = 0; row < texts.size(); ++row) {
        for (std::size_t position = 0; position < texts[row].size(); ++position)
            keys[row].bytes[position] = texts[row][position];
        keys[row].size = texts[row].size();
    }
    return keys;
}

template <CodedRecord Record> constexpr bool keysFitPadding() {
    return std::apply(
        [](auto... field) { return ((field.text.size() <= PaddedKey::capacity) && ...); },
        Record::codingFields());
}

template <CodedRecord Record> inline constexpr auto paddedKeys = makePaddedKeys<Record>();

template <class Word> Word loadWord(const char* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Compares two texts of one length in a few word loads, the last overlapping the one before,
// so its branches follow the length rather than each byte. Key lookup is the decoder's inner
// loop, and a byte loop there mispredicted on most keys. Both are forced in line: left to
// itself the compiler kept them as calls there.
[[gnu::always_inline]] inline bool sameBytes(const char* left, const char* right,
                                             std::size_t size) {
    if (size >= 8) {
        for (std::size_t offset = 0; offset + 8 < size; offset += 8)
            if (loadWord<std::uint64_t>(left + offset) != loadWord<std::uint64_t>(right + offset))
                return false;
        return loadWord<std::uint64_t>(left + size - 8) ==
               loadWord<std::uint64_t>(right + size - 8);
    }
    if (size >= 4)
        return loadWord<std::uint32_t>(left) == loadWord<std::uint32_t>(right) &&
               loadWord<std::uint32_t>(left + size - 4) ==
                   loadWord<std::uint32_t>(right + size - 4);
    // One to three characters: the first, middle and last cover them all.
    return size == 0 || (left[0] == right[0] && left[size / 2] == right[size / 2] &&
                         left[size - 1] == right[size - 1]);
}

[[gnu::always_inline]] constexpr bool sameText(std::string_view text, const PaddedKey& key) {
    if (text.size() != key.size)
        return false;
    if (std::is_constant_evaluated())
        return text == std::string_view(key.bytes.data(), key.size);
    return sameBytes(text.data(), key.bytes.data(), key.size);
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
    static_assert(detail::keysFitPadding<Record>());
    constexpr auto& index = detail::keyIndex<Record>;
    for (std::size_t slot = detail::keyHash(text) & index.mask; index.rowPlusOne[slot] != 0;
         slot = (slot + 1) & index.mask) {
        const std::size_t row = index.rowPlusOne[slot] - 1u;
        if (detail::sameText(text, detail::paddedKeys<Record>[row]))
            return static_cast<typename Record::CodingKeys>(row);
    }
    return std::nullopt;
}

} // namespace varnelo
