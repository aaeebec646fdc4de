/*
 * Item is the record the persistence tests store: schema() describes table "Item" with five typed
 * columns keyed by id, and fromRow and toRow convert by position in that same column order.
 * Defaulted equality lets tests compare stored and expected lists directly.
 */
#pragma once

#include "persistence/Schema.h"
#include "persistence/Value.h"

#include <cstdint>
#include <string>

// The stored class the store's tests keep: one column of every type, keyed by text.
struct Item {
    std::string id;
    std::string name = {};
    double score = 0;
    std::int64_t count = 0;
    bool flag = false;

    static const persistence::Schema& schema() {
        using persistence::ColumnType;
        // Built once on first call and returned by reference.
        static const persistence::Schema itemSchema{"Item",
                                                    {{"id", ColumnType::text},
                                                     {"name", ColumnType::text},
                                                     {"score", ColumnType::real},
                                                     {"count", ColumnType::integer},
                                                     {"flag", ColumnType::boolean}},
                                                    "id"};
        return itemSchema;
    }
    static Item fromRow(const persistence::Row& row) {
        // Row slots are read by index, so they must follow the schema's column order. std::get
        // throws if a slot holds another type.
        return {std::get<std::string>(row[0]), std::get<std::string>(row[1]),
                std::get<double>(row[2]), std::get<std::int64_t>(row[3]), std::get<bool>(row[4])};
    }
    [[nodiscard]] persistence::Row toRow() const { return {id, name, score, count, flag}; }

    bool operator==(const Item&) const = default;
};
