#include "Varnelo/store/LocalDataManager.h"

#include "Varnelo/store/LocalDataManagerError.h"
#include "Varnelo/store/LocalGif.h"
#include "dispatch/Queue.h"
#include "foundation/Console.h"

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

// The handle, or none when it is not to be used now (off the main queue, or unavailable).
std::shared_ptr<Realm> refreshedRealm() {
    auto realm = LocalDataManager::realm();
    if (!realm)
        return nullptr;
    (*realm)->refresh();
    return *realm;
}

bool hasEmptyPrimaryKey(const Schema& schema, const Row& row) {
    const auto* key = std::get_if<std::string>(&row[schema.primaryKeyIndex()]);
    return key && key->empty();
}

bool addAll(Realm& realm, const Schema& schema, const std::vector<Row>& rows, bool update) {
    const auto policy = update ? persistence::UpdatePolicy::all : persistence::UpdatePolicy::error;
    return std::all_of(rows.begin(), rows.end(),
                       [&](const Row& row) { return bool(realm.add(schema, row, policy)); });
}

bool removeAll(Realm& realm, const Schema& schema, const std::vector<Row>& rows) {
    return std::all_of(rows.begin(), rows.end(), [&](const Row& row) {
        return bool(realm.remove(schema, row[schema.primaryKeyIndex()]));
    });
}

// Commits the transaction this operation began, or cancels it when anything failed, so that
// a failure never leaves a transaction open behind the caller's back.
bool finishOwnTransaction(Realm& realm, bool succeeded) {
    if (succeeded && realm.commitWrite())
        return true;
    realm.cancelWrite();
    return false;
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
    auto realm = refreshedRealm();
    if (!realm)
        return {};
    auto rows = realm->objects(schema);
    if (!rows)
        return {};
    std::erase_if(*rows, [&](const Row& row) { return hasEmptyPrimaryKey(schema, row); });
    return std::move(*rows);
}

std::optional<Row> LocalDataManager::getRow(const Schema& schema, const std::string& primaryKey) {
    auto realm = refreshedRealm();
    if (!realm || primaryKey.empty())
        return std::nullopt;
    auto row = realm->object(schema, primaryKey);
    if (!row)
        return std::nullopt;
    return std::move(*row);
}

bool LocalDataManager::saveRows(const Schema& schema, const std::vector<Row>& rows, bool update) {
    auto realm = refreshedRealm();
    if (!realm)
        return false;
    if (std::any_of(rows.begin(), rows.end(),
                    [&](const Row& row) { return hasEmptyPrimaryKey(schema, row); }))
        return false;
    if (realm->isInWriteTransaction())
        return addAll(*realm, schema, rows, update);
    if (!realm->beginWrite())
        return false;
    return finishOwnTransaction(*realm, addAll(*realm, schema, rows, update));
}

bool LocalDataManager::deleteRows(const Schema& schema, const std::vector<Row>& rows) {
    auto realm = refreshedRealm();
    // Always a transaction of its own: inside the caller's one, beginWrite fails and the
    // caller's transaction is left alone.
    const bool deleted = realm && realm->beginWrite() &&
                         finishOwnTransaction(*realm, removeAll(*realm, schema, rows));
    if (!deleted)
        foundation::print("Failed to delete object 😧");
    return deleted;
}

} // namespace varnelo
