#pragma once

#include "Varnelo/service/CodingField.h"

#include <string>
#include <vector>

namespace varnelo {

// The categories answer. Every field here is required: a category without "name_encoded"
// fails the whole answer.

// One category of the service; `name` is shown and is the text searched for when it is opened.
struct Category {
    std::string name{};
    std::string nameEncoded{};

    enum class CodingKeys { name, nameEncoded };
    static constexpr auto codingFields() {
        using Keys = CodingKeys;
        return std::tuple{codingField(Keys::name, "name", &Category::name),
                          codingField(Keys::nameEncoded, "name_encoded", &Category::nameEncoded)};
    }
    bool operator==(const Category&) const = default;
};

struct CategoriesResult {
    std::vector<Category> data{};

    enum class CodingKeys { data };
    static constexpr auto codingFields() {
        return std::tuple{codingField(CodingKeys::data, "data", &CategoriesResult::data)};
    }
    bool operator==(const CategoriesResult&) const = default;
};

} // namespace varnelo
