/*
 * Builds the SQL text for a schema's table, column additions, reads, inserts, upserts and deletes.
 * Each name goes through quoted(), and each value becomes a numbered parameter. Realm prepares
 * these strings as Statements and binds Row values in column order, so the parameter number of a
 * column is its index plus one.
 */
#include "persistence/SqlText.h"

#include <cassert>
#include <cctype>

namespace persistence::sql {
namespace {

[[maybe_unused]] bool isPlainIdentifier(std::string_view name) {
    // An empty name or one starting with a digit fails first. The cast to unsigned char keeps the
    // ctype functions defined for chars with the high bit set.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front())))
        return false;
    for (const char character : name)
        if (!std::isalnum(static_cast<unsigned char>(character)) && character != '_')
            return false;
    return true;
}

// Every column is NOT NULL with the type's zero value as default, as a stored property
// always has a value; the default also fills the column when a migration adds it.
std::string columnDefinition(const Schema& schema, const Column& column) {
    // For an integer column "age", this yields "age" INTEGER NOT NULL DEFAULT 0 with the name in
    // double quotes; a boolean column also defaults to 0, and only a text column defaults to ''.
    std::string definition = quoted(column.name);
    definition += ' ';
    definition += typeName(column.type);
    definition += column.type == ColumnType::text ? " NOT NULL DEFAULT ''" : " NOT NULL DEFAULT 0";
    if (column.name == schema.primaryKey)
        definition += " PRIMARY KEY";
    return definition;
}

std::string columnList(const Schema& schema) {
    std::string list;
    for (const Column& column : schema.columns) {
        if (!list.empty())
            list += ", ";
        list += quoted(column.name);
    }
    return list;
}

// Numbers the parameters from 1, so a count of 3 gives "?1, ?2, ?3" and a count of 0 gives an
// empty string.
std::string parameterList(std::size_t count) {
    std::string list;
    for (std::size_t position = 1; position <= count; ++position) {
        if (position > 1)
            list += ", ";
        list += '?' + std::to_string(position);
    }
    return list;
}

} // namespace

std::string quoted(std::string_view name) {
    // The name is wrapped in quotes without escaping, which relies on it being a plain identifier;
    // this assert is the only check.
    assert(isPlainIdentifier(name) && "table and column names are plain identifiers");
    std::string text = "\"";
    text += name;
    text += '"';
    return text;
}

std::string_view typeName(ColumnType type) {
    switch (type) {
    case ColumnType::text:
        return "TEXT";
    case ColumnType::real:
        return "REAL";
    case ColumnType::integer:
        return "INTEGER";
    case ColumnType::boolean:
        return "BOOLEAN";
    }
    // Reached only by a ColumnType outside the four listed.
    return "TEXT";
}

std::string createTable(const Schema& schema) {
    // For table "photo" with columns id and name, this gives CREATE TABLE "photo" ("id" TEXT NOT
    // NULL DEFAULT '' PRIMARY KEY, "name" TEXT NOT NULL DEFAULT '') when both are text.
    std::string text = "CREATE TABLE " + quoted(schema.table) + " (";
    for (std::size_t index = 0; index < schema.columns.size(); ++index) {
        if (index > 0)
            text += ", ";
        text += columnDefinition(schema, schema.columns[index]);
    }
    return text + ")";
}

std::string addColumn(const Schema& schema, const Column& column) {
    return "ALTER TABLE " + quoted(schema.table) + " ADD COLUMN " +
           columnDefinition(schema, column);
}

// Storage order is the order in which objects were first added: rowid order, which an
// overwrite in place (upsert) keeps.
std::string selectAll(const Schema& schema) {
    return "SELECT " + columnList(schema) + " FROM " + quoted(schema.table) + " ORDER BY rowid";
}

std::string selectByKey(const Schema& schema) {
    return "SELECT " + columnList(schema) + " FROM " + quoted(schema.table) + " WHERE " +
           quoted(schema.primaryKey) + " = ?1";
}

std::string insert(const Schema& schema) {
    return "INSERT INTO " + quoted(schema.table) + " (" + columnList(schema) + ") VALUES (" +
           parameterList(schema.columns.size()) + ")";
}

// Each non-key column is set from excluded, the row whose insert hit the conflict, so the stored
// row keeps its rowid and therefore its place. The key is skipped because it is the conflict
// target and already equal.
std::string upsert(const Schema& schema) {
    std::string assignments;
    for (const Column& column : schema.columns) {
        if (column.name == schema.primaryKey)
            continue;
        if (!assignments.empty())
            assignments += ", ";
        assignments += quoted(column.name) + " = excluded." + quoted(column.name);
    }
    std::string text = insert(schema) + " ON CONFLICT (" + quoted(schema.primaryKey) + ") DO ";
    // SQLite's DO UPDATE SET needs at least one assignment, so a schema whose only column is the
    // key gets DO NOTHING instead.
    return text + (assignments.empty() ? "NOTHING" : "UPDATE SET " + assignments);
}

std::string removeByKey(const Schema& schema) {
    return "DELETE FROM " + quoted(schema.table) + " WHERE " + quoted(schema.primaryKey) + " = ?1";
}

} // namespace persistence::sql
