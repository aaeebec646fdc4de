#pragma once

#include "foundation/Error.h"

#include <string>
#include <string_view>

namespace varnelo {

// JSON decoding and encoding of every service record, driven by the record's key table
// (CodingField.h). Available for the records of GifContent.h, Gif.h, CategoriesResult.h,
// TrendingSearch.h and SearchSuggestion.h.

inline constexpr std::string_view jsonDecodingErrorDomain = "JSONDecoding";

// Decodes one JSON text as the record. Absent and null keys leave optional fields absent; a
// value of the wrong kind, a missing required field or text that is not JSON fails the whole
// text, and the first failure met (fields in declaration order, nested values depth first) is
// the one reported. Its description names where and why, for example
// `$.data[2].images.original.width: expected a string, found a number`. Keys that the table
// does not list are ignored; of a key sent twice, the first wins.
// Safe to call from any thread.
template <class Record> foundation::Expected<Record> decodeJson(std::string_view json);

// The record as a JSON object: keys in declaration order, absent fields left out.
template <class Record> std::string encodeJson(const Record& record);

} // namespace varnelo
