/*
 * Records for the tag-suggestion answer, each listing its JSON keys in codingFields() so that
 * decodeJson and encodeJson can read and write them.
 */
#pragma once

#include "Varnelo/service/CodingField.h"

#include <optional>
#include <string>
#include <vector>

namespace varnelo {

// The tag-suggestion answer.

// One suggested term; its name is required.
struct Suggestion {
    std::string name{};

    enum class CodingKeys { name };
    static constexpr auto codingFields() {
        return std::tuple{codingField(CodingKeys::name, "name", &Suggestion::name)};
    }
    bool operator==(const Suggestion&) const = default;
};

struct SearchSuggestion {
    // Left absent when the answer has no data key or sends null; an empty array decodes as a
    // present, empty list.
    std::optional<std::vector<Suggestion>> data{};

    enum class CodingKeys { data };
    static constexpr auto codingFields() {
        return std::tuple{codingField(CodingKeys::data, "data", &SearchSuggestion::data)};
    }
    bool operator==(const SearchSuggestion&) const = default;
};

} // namespace varnelo
