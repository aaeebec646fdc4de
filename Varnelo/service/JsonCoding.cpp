#include "Varnelo/service/JsonCoding.h"

#include "Varnelo/service/CategoriesResult.h"
#include "Varnelo/service/CodingField.h"
#include "Varnelo/service/GifContent.h"
#include "Varnelo/service/SearchSuggestion.h"
#include "Varnelo/service/TrendingSearch.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <simdjson.h>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace varnelo {
namespace {

namespace dom = simdjson::dom;
using Json = nlohmann::ordered_json;

// Why decoding stopped. The path is collected while the failure unwinds, innermost first, so
// a successful decode never pays for it.
struct Failure {
    std::string reason;
    std::vector<std::string> reversedPath;

    [[nodiscard]] std::string path() const {
        std::string path = "$";
        for (auto segment = reversedPath.rbegin(); segment != reversedPath.rend(); ++segment)
            path += segment->front() == '[' ? *segment : "." + *segment;
        return path;
    }
    [[nodiscard]] foundation::Error error() const {
        return {std::string(jsonDecodingErrorDomain), 0, path() + ": " + reason};
    }
};

std::string_view kindName(dom::element_type type) {
    switch (type) {
    case dom::element_type::ARRAY:
        return "an array";
    case dom::element_type::OBJECT:
        return "an object";
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE:
        return "a number";
    case dom::element_type::STRING:
        return "a string";
    case dom::element_type::BOOL:
        return "a boolean";
    case dom::element_type::NULL_VALUE:
        return "null";
    }
    return "an unknown value";
}

bool wrongKind(Failure& failure, std::string_view expected, dom::element value) {
    failure.reason = "expected ";
    failure.reason += expected;
    failure.reason += ", found ";
    failure.reason += kindName(value.type());
    return false;
}

bool isWholeInt64(double number) {
    // Both bounds, -2^63 and 2^63, are exact doubles, so the comparison has no rounding edge.
    return std::trunc(number) == number && number >= -9223372036854775808.0 &&
           number < 9223372036854775808.0;
}

template <class T> bool decodeValue(dom::element value, std::vector<T>& out, Failure& failure);
template <CodedRecord Record> bool decodeValue(dom::element value, Record& out, Failure& failure);

bool decodeValue(dom::element value, std::string& out, Failure& failure) {
    std::string_view text;
    if (value.get_string().get(text))
        return wrongKind(failure, "a string", value);
    out.assign(text);
    return true;
}

std::string numberText(dom::element value) {
    std::array<char, 32> buffer{};
    const auto [end, error] =
        value.type() == dom::element_type::UINT64
            ? std::to_chars(buffer.begin(), buffer.end(), std::uint64_t(value))
            : std::to_chars(buffer.begin(), buffer.end(), double(value));
    return error == std::errc() ? std::string(buffer.begin(), end) : std::string("a number");
}

bool decodeValue(dom::element value, std::int64_t& out, Failure& failure) {
    switch (value.type()) {
    case dom::element_type::INT64:
        out = std::int64_t(value);
        return true;
    case dom::element_type::DOUBLE:
        // 12.0 is a whole number, so it counts; 12.5 does not.
        if (isWholeInt64(double(value))) {
            out = static_cast<std::int64_t>(double(value));
            return true;
        }
        [[fallthrough]];
    case dom::element_type::UINT64:
        failure.reason = "expected a whole number within 64 bits, found " + numberText(value);
        return false;
    default:
        return wrongKind(failure, "a whole number within 64 bits", value);
    }
}

bool decodeValue(dom::element value, double& out, Failure& failure) {
    switch (value.type()) {
    case dom::element_type::INT64:
        out = static_cast<double>(std::int64_t(value));
        return true;
    case dom::element_type::UINT64:
        out = static_cast<double>(std::uint64_t(value));
        return true;
    case dom::element_type::DOUBLE:
        out = double(value);
        return true;
    default:
        return wrongKind(failure, "a number", value);
    }
}

// Every field of the record absent. A record to decode into is made as a copy of it, which
// sets each optional field's flag and nothing more, where `T()` first zero-fills the whole
// record: kilobytes for an item, nearly all of it the storage of fields still absent.
template <CodedRecord Record> const Record& absentFields() {
    static const Record fields{};
    return fields;
}

// A new value at the end of `out`, or in `out`, to decode into.
template <class T> T& emplaceBlank(std::vector<T>& out) {
    if constexpr (CodedRecord<T>)
        return out.emplace_back(absentFields<T>());
    else
        return out.emplace_back();
}
template <class T> T& emplaceBlank(std::optional<T>& out) {
    if constexpr (CodedRecord<T>)
        return out.emplace(absentFields<T>());
    else
        return out.emplace();
}

template <class T> bool decodeValue(dom::element value, std::vector<T>& out, Failure& failure) {
    dom::array array;
    if (value.get_array().get(array))
        return wrongKind(failure, "an array", value);
    out.reserve(array.size());
    std::size_t index = 0;
    for (dom::element element : array) {
        if (!decodeValue(element, emplaceBlank(out), failure)) {
            failure.reversedPath.push_back("[" + std::to_string(index) + "]");
            return false;
        }
        ++index;
    }
    return true;
}

// An optional field: null leaves it absent.
template <class T>
bool decodePresentMember(dom::element value, std::optional<T>& out, Failure& failure) {
    if (value.is_null())
        return true;
    return decodeValue(value, emplaceBlank(out), failure);
}

// Most fields are optional texts: build each in place from the parser's view of it.
inline bool decodePresentMember(dom::element value, std::optional<std::string>& out,
                                Failure& failure) {
    if (std::string_view text; !value.get_string().get(text)) {
        out.emplace(text);
        return true;
    }
    return value.is_null() || wrongKind(failure, "a string", value);
}

// A required field: null fails as a value of the wrong kind.
template <class T> bool decodePresentMember(dom::element value, T& out, Failure& failure) {
    return decodeValue(value, out, failure);
}

template <class T> constexpr bool isOptional = false;
template <class T> constexpr bool isOptional<std::optional<T>> = true;

template <CodedRecord Record> inline constexpr auto codingFieldsOf = Record::codingFields();
template <CodedRecord Record>
inline constexpr std::size_t fieldCount = std::tuple_size_v<decltype(codingFieldsOf<Record>)>;

// Bit n set: the field of row n is required.
template <CodedRecord Record>
inline constexpr std::uint64_t requiredRows = std::apply(
    [](auto... field) {
        std::uint64_t rows = 0;
        std::size_t row = 0;
        ((rows |= isOptional<typename decltype(field)::MemberType> ? 0 : std::uint64_t{1} << row,
          ++row),
         ...);
        return rows;
    },
    codingFieldsOf<Record>);

template <CodedRecord Record, std::size_t Row>
bool decodeRow(dom::element value, Record& out, Failure& failure) {
    return decodePresentMember(value, out.*std::get<Row>(codingFieldsOf<Record>).member, failure);
}

template <CodedRecord Record> using RowDecoder = bool (*)(dom::element, Record&, Failure&);
template <CodedRecord Record> using TextMember = std::optional<std::string> Record::*;

// A row's decoder, or for a row of optional text its member, which is decoded in line: most
// fields are texts, and a call whose target changes from key to key is rarely predicted.
template <CodedRecord Record> struct RowDecoding {
    RowDecoder<Record> decoder;
    TextMember<Record> text;
};

template <CodedRecord Record, std::size_t Row> constexpr RowDecoding<Record> rowDecodingOf() {
    constexpr auto member = std::get<Row>(codingFieldsOf<Record>).member;
    if constexpr (std::is_same_v<decltype(member), const TextMember<Record>>)
        return {nullptr, member};
    else
        return {&decodeRow<Record, Row>, nullptr};
}

template <CodedRecord Record, std::size_t... Row>
constexpr std::array<RowDecoding<Record>, sizeof...(Row)>
makeRowDecodings(std::index_sequence<Row...>) {
    return {rowDecodingOf<Record, Row>()...};
}

template <CodedRecord Record>
inline constexpr auto
    rowDecodings = makeRowDecodings<Record>(std::make_index_sequence<fieldCount<Record>>{});

template <CodedRecord Record>
bool decodeRowOf(std::size_t row, dom::element value, Record& out, Failure& failure) {
    const RowDecoding<Record>& decoding = rowDecodings<Record>[row];
    if (decoding.text)
        return decodePresentMember(value, out.*decoding.text, failure);
    return decoding.decoder(value, out, failure);
}

// One more than the row whose key followed each row's key (the last slot: the object's
// opening) in the previous object of the record on this thread; 0 before any. The service sends
// every object's keys in one order, so trying that row first spares most keys the search of the
// key index. Zero-filled, so no first-use guard runs on every access.
template <CodedRecord Record>
thread_local std::array<std::uint8_t, fieldCount<Record> + 1> followingRowPlusOne{};

// The row of the key, or fieldCount<Record> for a key the table does not list. `previous` is
// the row of the object's previous listed key, or fieldCount<Record> at its start.
template <CodedRecord Record> std::size_t rowOfKey(std::string_view key, std::size_t previous) {
    auto& following = followingRowPlusOne<Record>;
    if (const std::size_t guess = following[previous];
        guess != 0 && detail::sameText(key, detail::paddedKeys<Record>[guess - 1]))
        return guess - 1;
    const auto found = codingKey<Record>(key);
    if (!found)
        return fieldCount<Record>;
    const auto row = static_cast<std::size_t>(*found);
    following[previous] = static_cast<std::uint8_t>(row + 1);
    return row;
}

// Fields are decoded in the order the object sends them, in one pass. The failure reported
// must still be the first in declaration order, so a failure is kept only when no field
// declared earlier has failed, and fields declared after a failure are not decoded at all;
// the half-filled record is then dropped by the caller.
template <CodedRecord Record> bool decodeValue(dom::element value, Record& out, Failure& failure) {
    static_assert(fieldCount<Record> <= 64);
    dom::object object;
    if (value.get_object().get(object))
        return wrongKind(failure, "an object", value);
    constexpr std::size_t noFailure = fieldCount<Record>;
    std::size_t failedRow = noFailure;
    std::uint64_t seenRows = 0;
    std::size_t previousRow = fieldCount<Record>; // none yet
    for (dom::key_value_pair member : object) {
        const std::size_t row = rowOfKey<Record>(member.key, previousRow);
        if (row == fieldCount<Record>)
            continue; // a key the table does not list
        previousRow = row;
        const std::uint64_t bit = std::uint64_t{1} << row;
        if (seenRows & bit)
            continue; // of a key sent twice, the first wins
        seenRows |= bit;
        if (row > failedRow)
            continue;
        if (failedRow == noFailure) {
            if (!decodeRowOf(row, member.value, out, failure))
                failedRow = row;
        } else if (Failure earlier; !decodeRowOf(row, member.value, out, earlier)) {
            failure = std::move(earlier);
            failedRow = row;
        }
    }
    if (const std::uint64_t missing = requiredRows<Record> & ~seenRows) {
        const auto row = static_cast<std::size_t>(std::countr_zero(missing));
        if (row < failedRow) {
            failure = Failure{"required key is missing", {}};
            failedRow = row;
        }
    }
    if (failedRow == noFailure)
        return true;
    failure.reversedPath.emplace_back(detail::keyTexts<Record>[failedRow]);
    return false;
}

void encodeValue(const std::string& value, Json& out) {
    out = value;
}
void encodeValue(std::int64_t value, Json& out) {
    out = value;
}
void encodeValue(double value, Json& out) {
    out = value;
}
template <CodedRecord Record> void encodeValue(const Record& record, Json& out);

template <class T> void encodeValue(const std::vector<T>& values, Json& out) {
    out = Json::array();
    for (const T& value : values)
        encodeValue(value, out.emplace_back());
}

template <class T>
void encodeMember(const std::optional<T>& value, std::string_view key, Json& out) {
    if (value)
        encodeValue(*value, out[std::string(key)]);
}

template <class T> void encodeMember(const T& value, std::string_view key, Json& out) {
    encodeValue(value, out[std::string(key)]);
}

template <CodedRecord Record> void encodeValue(const Record& record, Json& out) {
    out = Json::object();
    std::apply(
        [&](const auto&... field) { (encodeMember(record.*field.member, field.text, out), ...); },
        Record::codingFields());
}

} // namespace

template <class Record> foundation::Expected<Record> decodeJson(std::string_view json) {
    // Elements live until this parser's next parse, and every decode finishes with them first.
    // The parser copies the text into a padded buffer it keeps from one parse to the next.
    thread_local dom::parser parser;
    dom::element root;
    if (const auto error = parser.parse(json.data(), json.size()).get(root))
        return Failure{std::string("not valid JSON: ") + simdjson::error_message(error), {}}
            .error();
    Record record;
    Failure failure;
    if (!decodeValue(root, record, failure))
        return failure.error();
    return record;
}

template <class Record> std::string encodeJson(const Record& record) {
    Json json;
    encodeValue(record, json);
    return json.dump();
}

#define VARNELO_JSON_CODING(Record)                                                                \
    template foundation::Expected<Record> decodeJson<Record>(std::string_view);                    \
    template std::string encodeJson<Record>(const Record&);

VARNELO_JSON_CODING(GifContent)
VARNELO_JSON_CODING(Content)
VARNELO_JSON_CODING(Pagination)
VARNELO_JSON_CODING(Meta)
VARNELO_JSON_CODING(Gif)
VARNELO_JSON_CODING(FixedHeight)
VARNELO_JSON_CODING(The480_WStill)
VARNELO_JSON_CODING(DownsizedSmall)
VARNELO_JSON_CODING(Looping)
VARNELO_JSON_CODING(CategoriesResult)
VARNELO_JSON_CODING(Category)
VARNELO_JSON_CODING(TrendingSearch)
VARNELO_JSON_CODING(SearchSuggestion)
VARNELO_JSON_CODING(Suggestion)

#undef VARNELO_JSON_CODING

} // namespace varnelo
