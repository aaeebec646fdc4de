#pragma once

#include <cstdint>

namespace varnelo {

// The kind of page GifManager::fetch asks for. Only `tranding` (the trending feed at an
// offset) and `search` (the result of a text search) make a request; the other kinds make
// fetch send nothing and call nothing.
enum class ApiEndPoint : std::uint8_t {
    tranding = 0,
    trending = tranding,
    search = 1,
    feed,
    autoComplete,
    categories,
    trendingTerms,
};

// The name the detail screens use for the same argument.
using FetchMode = ApiEndPoint;

} // namespace varnelo
