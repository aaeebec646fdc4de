#pragma once

#include "persistence/Value.h"

#include <cstddef>
#include <string>
#include <vector>

namespace persistence {

enum class ColumnType { text, real, integer, boolean };

struct Column {
    std::string name;
    ColumnType type = ColumnType::text;

    bool operator==(const Column&) const = default;
};

// A stored class: its table, its columns in declaration order and the column that is its
// primary key. Table and column names are constants of the program, never taken from data,
// and must be plain identifiers (letters, digits, underscores; not starting with a digit).
struct Schema {
    std::string table;
    std::vector<Column> columns;
    std::string primaryKey;

    // The position of the primary-key column in `columns` (and so in every Row).
    [[nodiscard]] std::size_t primaryKeyIndex() const;

    bool operator==(const Schema&) const = default;
};

// True when the value's alternative is the one the column type stores.
bool holdsType(const Value& value, ColumnType type);

} // namespace persistence
