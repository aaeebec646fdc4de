#pragma once

#include "persistence/Schema.h"

#include <string>
#include <string_view>

// The SQL the store issues for a schema. Names come from the schema (constants of the
// program) and are quoted; every value is a numbered parameter, ?1 being the first column
// (or the primary key where a statement takes only that).
namespace persistence::sql {

// "name" in double quotes. The name must be a plain identifier (asserted).
std::string quoted(std::string_view name);
std::string_view typeName(ColumnType type);

std::string createTable(const Schema& schema);
std::string addColumn(const Schema& schema, const Column& column);
std::string selectAll(const Schema& schema);
std::string selectByKey(const Schema& schema);
std::string insert(const Schema& schema);
std::string upsert(const Schema& schema);
std::string removeByKey(const Schema& schema);

} // namespace persistence::sql
