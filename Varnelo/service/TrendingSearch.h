#pragma once

#include "Varnelo/service/CodingField.h"

#include <optional>
#include <string>
#include <vector>

namespace varnelo {

// The trending-terms answer: the terms in the service's order.
struct TrendingSearch {
    std::optional<std::vector<std::string>> data{};

    enum class CodingKeys { data };
    static constexpr auto codingFields() {
        return std::tuple{codingField(CodingKeys::data, "data", &TrendingSearch::data)};
    }
    bool operator==(const TrendingSearch&) const = default;
};

} // namespace varnelo
