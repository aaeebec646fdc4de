#pragma once

#include "foundation/Error.h"

#include <string>
#include <string_view>

struct sqlite3;

namespace persistence {

// Failures SQLite reports carry its extended result code and its own text (sqlite3_errmsg);
// failures the store itself detects carry one of the codes below.
inline constexpr const char* sqliteErrorDomain = "SQLite";
inline constexpr const char* persistenceErrorDomain = "persistence";

enum class ErrorCode {
    newerSchemaVersion = 1, // the file was written by a later schema; it is left as it is
    schemaMismatch,         // the file's tables differ from the schema at the same version
    damagedFile,            // the integrity check failed
    unknownClass,           // the schema is not one of the configuration's object types
    invalidRow,             // a row does not fit its schema
};

// `action` says what was being done, e.g. "open /path/default.realm".
foundation::Error sqliteError(sqlite3* database, std::string_view action);
foundation::Error persistenceError(ErrorCode code, std::string description);

} // namespace persistence
