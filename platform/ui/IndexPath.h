#pragma once

#include <compare>

namespace ui {

// The place of an item in a sectioned list: ordered by section, then by item. A table calls
// the item its row.
struct IndexPath {
    int section = 0;
    int item = 0;

    static constexpr IndexPath make(int item, int section) { return IndexPath{section, item}; }
    [[nodiscard]] constexpr int row() const { return item; }

    auto operator<=>(const IndexPath&) const = default;
};

} // namespace ui
