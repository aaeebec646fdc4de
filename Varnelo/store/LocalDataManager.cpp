#include "Varnelo/store/LocalDataManager.h"

#include "Varnelo/store/LocalDataManagerError.h"
#include "Varnelo/store/LocalGif.h"
#include "dispatch/Queue.h"
#include "foundation/Console.h"
#include "persistence/Errors.h"

#include <algorithm>
#include <cassert>
#include <optional>

namespace varnelo {
namespace {

using persistence::Realm;
using persistence::Row;
using persistence::Schema;

constexpr std::uint32_t schemaVersion = 10;

foundation::Expected<std::shared_ptr<Realm>> openRealm() {
    auto realm = Realm::open(LocalDataManager::configuration());
    if (!realm)
        foundation::print("The favourites database " +
                          LocalDataManager::configuration().fileURL.string() +
                          " cannot be opened and is left as it is; running without favourites: " +
                          realm.error().description);
    return realm;
}

// The outcome of opening the file, kept until closeRealm(); touched on the main thread only.
std::optional<foundation::Expected<std::shared_ptr<Realm>>>& openedRealm() {
    static std::optional<foundation::Expected<std::shared_ptr<Realm>>> opened;
    return opened;
}

bool hasEmptyPrimaryKey(const Schema& schema, const Row& row) {
    const auto* key = std::get_if<std::string>(&row[schema.primaryKeyIndex()]);
    return key && key->empty();
}

foundation::Error emptyPrimaryKeyError(const Schema& schema) {
    return persistence::persistenceError(persistence::ErrorCode::invalidRow,
                                         "an object of " + schema.table +
                                             " with an empty primary key is never stored");
}

// Stops at the first row the store refuses, with the store's reason.
foundation::Status addAll(Realm& realm, const Schema& schema, const std::vector<Row>& rows,
                          bool update) {
    const auto policy = update ? persistence::UpdatePolicy::all : persistence::UpdatePolicy::error;
    for (const Row& row : rows)
        if (auto added = realm.add(schema, row, policy); !added)
            return added;
    return {};
}

foundation::Status removeAll(Realm& realm, const Schema& schema, const std::vector<Row>& rows) {
    for (const Row& row : rows)
        if (auto removed = realm.remove(schema, row[schema.primaryKeyIndex()]); !removed)
            return removed;
    return {};
}

// Runs the writes in a transaction of this operation's own: commits it when they succeeded and
// cancels it when anything failed, so that a failure never leaves a transaction open behind the
// caller's back. The refresh runs inside it, sharing its lock on the file.
template <class Writes> foundation::Status writeInOwnTransaction(Realm& realm, Writes writes) {
    foundation::Status outcome = realm.beginWrite();
    realm.refresh();
    if (!outcome)
        return outcome;
    outcome = writes();
    if (outcome)
        outcome = realm.commitWrite();
    if (!outcome)
        realm.cancelWrite();
    return outcome;
}

} // namespace

const persistence::Configuration& LocalDataManager::configuration() {
    static const persistence::Configuration configuration = [] {
        auto defaults = persistence::Configuration::defaultConfiguration();
        defaults.schemaVersion = schemaVersion;
        defaults.migrationBlock = [](Realm&, std::uint32_t) {};
        defaults.objectTypes = {LocalGif::schema()};
        return defaults;
    }();
    return configuration;
}

foundation::Expected<std::shared_ptr<Realm>> LocalDataManager::realm() {
    if (!dispatch::isMainThread()) {
        // Said aloud: otherwise the caller only sees "not a favourite" or an empty list.
        foundation::print(offMainQueueLine);
        return makeError(LocalDataManagerError::wrongQueue);
    }
    // Opened once, on the main thread; a file that failed to open is not tried again.
    auto& opened = openedRealm();
    if (!opened)
        opened.emplace(openRealm());
    return *opened;
}

void LocalDataManager::closeRealm() {
    assert(dispatch::isMainThread());
    openedRealm().reset();
}

std::vector<Row> LocalDataManager::getRows(const Schema& schema) {
    auto realm = LocalDataManager::realm();
    if (!realm)
        return {};
    auto rows = (*realm)->refreshedRead([&] { return (*realm)->objects(schema); });
    if (!rows)
        return {};
    std::erase_if(*rows, [&](const Row& row) { return hasEmptyPrimaryKey(schema, row); });
    return std::move(*rows);
}

std::optional<Row> LocalDataManager::getRow(const Schema& schema, const std::string& primaryKey) {
    auto realm = LocalDataManager::realm();
    if (!realm)
        return std::nullopt;
    if (primaryKey.empty()) {
        (*realm)->refresh();
        return std::nullopt;
    }
    auto row = (*realm)->refreshedRead([&] { return (*realm)->object(schema, primaryKey); });
    if (!row)
        return std::nullopt;
    return std::move(*row);
}

foundation::Status LocalDataManager::saveRows(const Schema& schema, const std::vector<Row>& rows,
                                              bool update) {
    auto realm = LocalDataManager::realm();
    if (!realm)
        return realm.error();
    if (std::any_of(rows.begin(), rows.end(),
                    [&](const Row& row) { return hasEmptyPrimaryKey(schema, row); })) {
        (*realm)->refresh();
        return emptyPrimaryKeyError(schema);
    }
    if ((*realm)->isInWriteTransaction()) {
        (*realm)->refresh();
        return addAll(**realm, schema, rows, update);
    }
    return writeInOwnTransaction(**realm, [&] { return addAll(**realm, schema, rows, update); });
}

foundation::Status LocalDataManager::deleteRows(const Schema& schema,
                                                const std::vector<Row>& rows) {
    auto realm = LocalDataManager::realm();
    // Always a transaction of its own: inside the caller's one, beginning it fails and the
    // caller's transaction is left alone.
    foundation::Status deleted =
        realm ? writeInOwnTransaction(**realm, [&] { return removeAll(**realm, schema, rows); })
              : foundation::Status(realm.error());
    if (!deleted)
        foundation::print("Failed to delete object 😧");
    return deleted;
}

} // namespace varnelo
