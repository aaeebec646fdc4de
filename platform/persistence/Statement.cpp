/*
 * Wraps SQLite's prepared-statement calls. prepare compiles SQL into a Statement that owns the
 * handle and finalises it when destroyed. Callers bind 1-based parameters from Values, step
 * through rows, and read columns back as the Value alternative of the column type. A Use scope
 * resets the statement afterwards. Failures become foundation errors that carry SQLite's message
 * and the statement's SQL. execute runs parameterless SQL without keeping a statement.
 */
#include "persistence/Statement.h"

#include "persistence/Errors.h"

#include <sqlite3.h>

namespace persistence {

void Statement::Finalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

foundation::Expected<Statement> Statement::prepare(sqlite3* database, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    // The persistent flag tells SQLite the statement is kept for reuse. The byte length is passed,
    // so the text need not be scanned for its end.
    if (sqlite3_prepare_v3(database, sql.c_str(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK)
        return sqliteError(database, "prepare \"" + sql + "\"");
    return Statement(raw);
}

foundation::Status Statement::bind(int position, const Value& value) {
    sqlite3_stmt* statement = statement_.get();
    // The visit picks the bind call matching the held alternative.
    const int result = std::visit(
        [&](const auto& held) {
            using Held = std::decay_t<decltype(held)>;
            // SQLITE_STATIC tells SQLite not to copy the text, which is why the rvalue overload is
            // deleted.
            if constexpr (std::is_same_v<Held, std::string>)
                return sqlite3_bind_text64(statement, position, held.data(), held.size(),
                                           SQLITE_STATIC, SQLITE_UTF8);
            else if constexpr (std::is_same_v<Held, double>)
                return sqlite3_bind_double(statement, position, held);
            else if constexpr (std::is_same_v<Held, std::int64_t>)
                return sqlite3_bind_int64(statement, position, held);
            else
                return sqlite3_bind_int(statement, position, held ? 1 : 0);
        },
        value);
    if (result != SQLITE_OK)
        return error("bind");
    return {};
}

foundation::Expected<bool> Statement::step() {
    switch (sqlite3_step(statement_.get())) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        return false;
    default:
        // SQLITE_BUSY, a constraint violation and every other code besides ROW and DONE become an
        // error naming the statement.
        return error("step");
    }
}

Value Statement::column(int index, ColumnType type) const {
    sqlite3_stmt* statement = statement_.get();
    switch (type) {
    case ColumnType::text: {
        // The text pointer is fetched before the byte count, as SQLite requires for a correct
        // length. A NULL column gives a null pointer and so an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
        const int size = sqlite3_column_bytes(statement, index);
        return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
    }
    case ColumnType::real:
        return sqlite3_column_double(statement, index);
    case ColumnType::integer:
        return static_cast<std::int64_t>(sqlite3_column_int64(statement, index));
    case ColumnType::boolean:
        return sqlite3_column_int64(statement, index) != 0;
    }
    return std::string();
}

void Statement::reset() {
    // Reset alone keeps the old bindings, so clearing them makes the next use start with unbound
    // parameters.
    sqlite3_reset(statement_.get());
    sqlite3_clear_bindings(statement_.get());
}

foundation::Error Statement::error(const char* action) const {
    std::string what = action;
    what += " \"";
    what += sqlite3_sql(statement_.get());
    what += '"';
    // The database handle is recovered from the statement, so the error carries its message.
    return sqliteError(sqlite3_db_handle(statement_.get()), what);
}

foundation::Status execute(sqlite3* database, const std::string& sql) {
    if (sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return sqliteError(database, sql);
    return {};
}

} // namespace persistence
