/*
 * Maps a flat position in the repeated feed to an item and a round: position p is item p mod n on
 * round p div n. page() builds only the requested slice, so the repeated rounds are never stored.
 */
#include "catalogue/EndlessFeed.h"

#include <algorithm>

namespace catalogue {

std::string FeedEntry::id() const {
    return round == 0 ? item->id : item->id + "-" + std::to_string(round);
}

std::int64_t EndlessFeed::totalCount() const {
    return static_cast<std::int64_t>(items_.size()) * rounds;
}

std::vector<FeedEntry> EndlessFeed::page(std::int64_t offset, std::int64_t limit) const {
    std::vector<FeedEntry> entries;
    const std::int64_t first = std::max<std::int64_t>(offset, 0);
    // With no items totalCount() is 0, so this return also keeps the modulo below from dividing by
    // zero.
    if (first >= totalCount() || limit <= 0)
        return entries;
    const std::int64_t end = first + std::min(limit, totalCount() - first);
    const auto count = static_cast<std::int64_t>(items_.size());
    for (std::int64_t position = first; position < end; ++position)
        entries.push_back({items_[static_cast<std::size_t>(position % count)], position / count});
    return entries;
}

} // namespace catalogue
