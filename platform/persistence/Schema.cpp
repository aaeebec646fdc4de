/*
 * Finds where a schema's primary key sits among its columns, and checks whether a Value holds the
 * alternative that a column type stores.
 */
#include "persistence/Schema.h"

#include <algorithm>
#include <cassert>

namespace persistence {

// Searches the columns in order for the one named as the primary key; with columns id, name, date
// and primaryKey "name", the result is 1, which is also that value's position in every Row.
std::size_t Schema::primaryKeyIndex() const {
    const auto key = std::find_if(columns.begin(), columns.end(),
                                  [&](const Column& column) { return column.name == primaryKey; });
    assert(key != columns.end() && "the primary key must be one of the columns");
    return static_cast<std::size_t>(key - columns.begin());
}

bool holdsType(const Value& value, ColumnType type) {
    switch (type) {
    case ColumnType::text:
        return std::holds_alternative<std::string>(value);
    case ColumnType::real:
        return std::holds_alternative<double>(value);
    case ColumnType::integer:
        return std::holds_alternative<std::int64_t>(value);
    case ColumnType::boolean:
        return std::holds_alternative<bool>(value);
    }
    // Reached only by a ColumnType outside the four listed.
    return false;
}

} // namespace persistence
