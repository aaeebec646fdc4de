#pragma once

#include "catalogue/Catalogue.h"

#include <cstddef>
#include <string>
#include <vector>

// How the catalogue picks items and terms for a request. Letter case is compared for ASCII
// letters only; other bytes must match exactly.
namespace catalogue::matching {

// The items rated at most `rating` on the service's scale y < g < pg < pg-13 < r; every item
// for an empty or unknown rating. An item rated outside the scale counts as "g".
std::vector<const Item*> ratedAtMost(const std::vector<Item>& items, const std::string& rating);

// The items whose title or tags hold every blank-separated word of `query`; none when the
// query has no word.
std::vector<const Item*> matching(const std::vector<const Item*>& items, const std::string& query);

// What a search finds, as the live service does for any ordinary query: the matching items
// first, then every other item in an order fixed by the query, so a query with no match
// still shows items. A query without a letter (punctuation or digits only) finds nothing.
// Non-ASCII bytes count as letters.
std::vector<const Item*> searchResults(const std::vector<const Item*>& items,
                                       const std::string& query);

// Up to `limit` terms that begin with `query`, or have a word that does; none for a blank
// query. The terms keep their order.
std::vector<std::string> termsStartingWith(const std::vector<std::string>& terms,
                                           const std::string& query, std::size_t limit);

} // namespace catalogue::matching
