#pragma once

#include "foundation/Error.h"
#include "persistence/Schema.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

// What a database file holds, read without writing anything, and the few writes that bring
// it up to a schema. Used while a store is opened.
namespace persistence::fileschema {

// How a file's table compares with a schema.
struct TableShape {
    bool exists = false;
    std::vector<Column> missingColumns;
    // Columns present with another type, or whose primary-key role differs.
    std::vector<std::string> mismatchedColumns;
};

// `PRAGMA user_version`, read as SQLite keeps it (signed 32-bit). Reading it is also the
// first read of the file, so a file that is no database fails here.
[[nodiscard]] foundation::Expected<std::int64_t> userVersion(sqlite3* database);
[[nodiscard]] foundation::Status setUserVersion(sqlite3* database, std::uint32_t version);

// `PRAGMA quick_check`: a damaged file fails with the first problem SQLite found.
[[nodiscard]] foundation::Status checkIntegrity(sqlite3* database);

// True when the file holds no table at all, as a file made just now.
[[nodiscard]] foundation::Expected<bool> isEmpty(sqlite3* database);

[[nodiscard]] foundation::Expected<TableShape> tableShape(sqlite3* database, const Schema& schema);

} // namespace persistence::fileschema
