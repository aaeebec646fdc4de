#pragma once

#include "foundation/Error.h"
#include "persistence/Configuration.h"
#include "persistence/Realm.h"
#include "persistence/StoredObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnelo {

// The favourites database: one handle on "default.realm" in Documents (schema version 10),
// opened on first use and kept for the life of the process.
//
// Main queue only: the handle is confined to the main thread, and every operation called
// from another thread fails with LocalDataManagerError::wrongQueue, doing nothing but printing
// offMainQueueLine (one line per use). Every operation refreshes the handle first, in the same
// transaction as its reads or writes, and completes before it returns.
//
// A file that cannot be opened (damaged, or of a newer schema version) is left untouched and
// named in one console line; the process then runs without favourites: reads find nothing
// and writes report failure. An object whose primary key is empty is never stored and never
// found.
class LocalDataManager {
public:
    static constexpr const char* offMainQueueLine =
        "The favourites database was used off the main queue; the use was refused";

    LocalDataManager() = delete;

    [[nodiscard]] static const persistence::Configuration& configuration();
    [[nodiscard]] static foundation::Expected<std::shared_ptr<persistence::Realm>> realm();
    // Lets go of the handle (and of a failure to open), so the next use opens the file again
    // as a new process would: tests start each case from the file alone.
    static void closeRealm();

    // Every stored object of the class, in storage order.
    template <persistence::StoredObject T> [[nodiscard]] static std::vector<T> getObjects();
    template <persistence::StoredObject T>
    [[nodiscard]] static std::optional<T> getObject(const std::string& primaryKey);

    // Adds the objects, overwriting stored ones with the same key when `update` is true
    // (otherwise such an object fails the save). Inside a write transaction the caller opened,
    // the objects join it and the caller commits; otherwise the save commits its own. Succeeds
    // when the objects were stored (or added to the caller's transaction); a failure says why,
    // in SQLite's words when SQLite refused. A failed save cancels its own transaction only:
    // the caller's stays open, holding whatever objects before the failing one were added, for
    // the caller to commit or cancel.
    template <persistence::StoredObject T>
    static foundation::Status save(const std::vector<T>& objects, bool update);

    // Removes the objects in a write transaction of its own. On failure nothing is removed,
    // "Failed to delete object 😧" is printed and the error says why.
    template <persistence::StoredObject T>
    static foundation::Status deleteObjects(const std::vector<T>& objects);

private:
    static std::vector<persistence::Row> getRows(const persistence::Schema& schema);
    static std::optional<persistence::Row> getRow(const persistence::Schema& schema,
                                                  const std::string& primaryKey);
    static foundation::Status saveRows(const persistence::Schema& schema,
                                       const std::vector<persistence::Row>& rows, bool update);
    static foundation::Status deleteRows(const persistence::Schema& schema,
                                         const std::vector<persistence::Row>& rows);
};

template <persistence::StoredObject T> std::vector<T> LocalDataManager::getObjects() {
    std::vector<T> objects;
    for (const persistence::Row& row : getRows(T::schema()))
        objects.push_back(T::fromRow(row));
    return objects;
}

template <persistence::StoredObject T>
std::optional<T> LocalDataManager::getObject(const std::string& primaryKey) {
    auto row = getRow(T::schema(), primaryKey);
    if (!row)
        return std::nullopt;
    return T::fromRow(*row);
}

template <persistence::StoredObject T>
foundation::Status LocalDataManager::save(const std::vector<T>& objects, bool update) {
    std::vector<persistence::Row> rows;
    rows.reserve(objects.size());
    for (const T& object : objects)
        rows.push_back(object.toRow());
    return saveRows(T::schema(), rows, update);
}

template <persistence::StoredObject T>
foundation::Status LocalDataManager::deleteObjects(const std::vector<T>& objects) {
    std::vector<persistence::Row> rows;
    rows.reserve(objects.size());
    for (const T& object : objects)
        rows.push_back(object.toRow());
    return deleteRows(T::schema(), rows);
}

} // namespace varnelo
