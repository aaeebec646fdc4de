#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace persistence {

// One stored property. The alternative in use matches the column's ColumnType: text,
// real (double), integer (64-bit) or boolean.
using Value = std::variant<std::string, double, std::int64_t, bool>;

// One stored object: its values in the order of its schema's columns.
using Row = std::vector<Value>;

} // namespace persistence
