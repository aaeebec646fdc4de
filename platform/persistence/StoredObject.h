#pragma once

#include "persistence/Schema.h"
#include "persistence/Value.h"

#include <concepts>

namespace persistence {

// A value type kept in the store: it names its schema and converts to and from one Row in
// that schema's column order.
template <class T>
concept StoredObject = requires(const T& object, const Row& row) {
    { T::schema() } -> std::convertible_to<const Schema&>;
    { T::fromRow(row) } -> std::same_as<T>;
    { object.toRow() } -> std::same_as<Row>;
};

} // namespace persistence
