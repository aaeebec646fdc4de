/*
 * Builds the store's error values. A SQLite failure carries the handle's extended code and message
 * after the action; a null handle, as sqlite3_open_v2 leaves when it cannot allocate one, reports
 * SQLITE_NOMEM.
 */
#include "persistence/Errors.h"

#include <sqlite3.h>

namespace persistence {

foundation::Error sqliteError(sqlite3* database, std::string_view action) {
    std::string description(action);
    description += ": ";
    description += database ? sqlite3_errmsg(database) : "out of memory";
    return {sqliteErrorDomain, database ? sqlite3_extended_errcode(database) : SQLITE_NOMEM,
            std::move(description)};
}

foundation::Error persistenceError(ErrorCode code, std::string description) {
    return {persistenceErrorDomain, static_cast<int>(code), std::move(description)};
}

} // namespace persistence
