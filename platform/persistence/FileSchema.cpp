#include "persistence/FileSchema.h"

#include "persistence/Errors.h"
#include "persistence/SqlText.h"
#include "persistence/Statement.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <sqlite3.h>

namespace persistence::fileschema {
namespace {

struct FileColumn {
    std::string name;
    std::string type;
    bool isPrimaryKey = false;
};

foundation::Expected<std::vector<FileColumn>> fileColumns(sqlite3* database,
                                                          const std::string& table) {
    auto statement =
        Statement::prepare(database, "SELECT name, type, pk FROM pragma_table_info(?1)");
    if (!statement)
        return statement.error();
    Statement::Use use(*statement);
    const Value tableName = table;
    if (auto bound = statement->bind(1, tableName); !bound)
        return bound.error();
    std::vector<FileColumn> columns;
    for (;;) {
        auto row = statement->step();
        if (!row)
            return row.error();
        if (!*row)
            return columns;
        columns.push_back({std::get<std::string>(statement->column(0, ColumnType::text)),
                           std::get<std::string>(statement->column(1, ColumnType::text)),
                           std::get<std::int64_t>(statement->column(2, ColumnType::integer)) > 0});
    }
}

// The first column of the first row of a query without parameters; none when it yields no row.
foundation::Expected<std::optional<Value>> firstValue(sqlite3* database, const char* query,
                                                      ColumnType type) {
    auto statement = Statement::prepare(database, query);
    if (!statement)
        return statement.error();
    Statement::Use use(*statement);
    auto row = statement->step();
    if (!row)
        return row.error();
    if (!*row)
        return std::optional<Value>();
    return std::optional<Value>(statement->column(0, type));
}

// Types compare without regard to case, so "integer" matches "INTEGER"; the file's column must be
// a primary-key column exactly when the schema names it as primaryKey.
bool matches(const FileColumn& found, const Column& wanted, const Schema& schema) {
    const std::string wantedType(sql::typeName(wanted.type));
    return sqlite3_stricmp(found.type.c_str(), wantedType.c_str()) == 0 &&
           found.isPrimaryKey == (wanted.name == schema.primaryKey);
}

} // namespace

foundation::Expected<std::int64_t> userVersion(sqlite3* database) {
    const auto version = firstValue(database, "PRAGMA user_version", ColumnType::integer);
    if (!version)
        return version.error();
    return *version ? std::get<std::int64_t>(**version) : 0;
}

// A pragma takes no parameters; the number is the program's own configured version.
foundation::Status setUserVersion(sqlite3* database, std::uint32_t version) {
    return execute(database, "PRAGMA user_version = " + std::to_string(version));
}

foundation::Status checkIntegrity(sqlite3* database) {
    // The (1) keeps SQLite to its first problem; an intact file yields the single row "ok", and no
    // row at all counts as damage too.
    const auto found = firstValue(database, "PRAGMA quick_check(1)", ColumnType::text);
    if (!found)
        return found.error();
    const std::string verdict = *found ? std::get<std::string>(**found) : "no verdict";
    if (verdict != "ok")
        return persistenceError(ErrorCode::damagedFile, "the database file is damaged: " + verdict);
    return {};
}

foundation::Expected<bool> isEmpty(sqlite3* database) {
    const auto tables = firstValue(
        database, "SELECT count(*) FROM sqlite_schema WHERE type = 'table'", ColumnType::integer);
    if (!tables)
        return tables.error();
    // No row counts as empty.
    return !*tables || std::get<std::int64_t>(**tables) == 0;
}

foundation::Expected<TableShape> tableShape(sqlite3* database, const Schema& schema) {
    auto found = fileColumns(database, schema.table);
    if (!found)
        return found.error();
    TableShape shape;
    // No columns means no table, so the comparison stops here with both lists empty.
    shape.exists = !found->empty();
    if (!shape.exists)
        return shape;
    // Only the schema's columns are looked for, so extra columns in the file are not reported.
    // Names match without regard to case, as SQLite's names do.
    for (const Column& wanted : schema.columns) {
        const auto match = std::find_if(found->begin(), found->end(), [&](const FileColumn& c) {
            return sqlite3_stricmp(c.name.c_str(), wanted.name.c_str()) == 0;
        });
        if (match == found->end())
            shape.missingColumns.push_back(wanted);
        else if (!matches(*match, wanted, schema))
            shape.mismatchedColumns.push_back(wanted.name);
    }
    return shape;
}

} // namespace persistence::fileschema
