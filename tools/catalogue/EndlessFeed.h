#pragma once

#include "catalogue/Catalogue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace catalogue {

// One place in an endless feed: the item shown there and how many times the feed has gone
// round before reaching it.
struct FeedEntry {
    const Item* item = nullptr;
    std::int64_t round = 0;

    // The item's own id on the first round, "<id>-<round>" after it, so every place in the
    // feed has an id of its own, as the live service's endless trending feed does.
    std::string id() const;
};

// A list of items that goes on past its end with the same items again, `rounds` times over;
// the caller keeps the items alive.
class EndlessFeed {
public:
    static constexpr std::int64_t rounds = 1000;

    explicit EndlessFeed(std::vector<const Item*> items) : items_(std::move(items)) {}

    // 0 when there are no items, else rounds times their number.
    std::int64_t totalCount() const;

    // At most `limit` entries from `offset` on; empty past totalCount().
    std::vector<FeedEntry> page(std::int64_t offset, std::int64_t limit) const;

private:
    std::vector<const Item*> items_;
};

} // namespace catalogue
