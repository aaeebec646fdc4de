#pragma once

#include "foundation/Error.h"
#include "persistence/Configuration.h"
#include "persistence/Schema.h"
#include "persistence/Statement.h"
#include "persistence/StoredObject.h"
#include "persistence/Value.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace persistence {

// What add() does with an object whose primary key is already stored.
enum class UpdatePolicy {
    error, // the add fails and nothing changes
    all,   // every property of the stored object is overwritten; it keeps its place
};

// One open handle on an object store kept in an SQLite file.
//
// Opening brings the file up to the configuration: a file with no tables gets them; a file
// of a lower schema version gets its missing tables and columns and then the migration block;
// the file's `PRAGMA user_version` then holds the configured version. A file of a higher
// version, a damaged file and a file whose tables differ from the schema at the same version
// do not open and are not written to.
//
// Every read sees the latest committed state, including other handles' commits. Writes
// happen only inside a write transaction (beginWrite ... commitWrite or cancelWrite).
// Objects are listed in storage order: the order in which they were first added.
//
// A handle is used from one thread at a time (its owner confines it to one).
class Realm {
    struct Key {
        explicit Key() = default;
    };

public:
    // Making
    [[nodiscard]] static foundation::Expected<std::shared_ptr<Realm>>
    open(Configuration configuration);
    Realm(Key, sqlite3* database, Configuration configuration);
    ~Realm();
    Realm(const Realm&) = delete;
    Realm& operator=(const Realm&) = delete;

    [[nodiscard]] const Configuration& configuration() const { return configuration_; }

    // Reading. A schema must be one of the configuration's object types, exactly.
    //
    // Reads never lag behind, so refresh has nothing to catch up: it tells whether another
    // handle committed a change since the last refresh (or the opening). False also when the
    // check itself failed, which the next read then reports.
    bool refresh();
    // Runs `read`, which only reads, in one read transaction that begins with a refresh, so
    // both see the same commit and the file is locked and checked once rather than once for
    // each. Inside a write transaction both simply join it. A failure to begin the transaction
    // is returned as the read's error.
    template <class Read> auto refreshedRead(Read read) -> decltype(read());
    [[nodiscard]] foundation::Expected<std::vector<Row>> objects(const Schema& schema);
    [[nodiscard]] foundation::Expected<std::optional<Row>> object(const Schema& schema,
                                                                  const Value& primaryKey);

    // Write transactions. A failed commit leaves the transaction open for cancelWrite().
    [[nodiscard]] foundation::Status beginWrite();
    [[nodiscard]] foundation::Status commitWrite();
    void cancelWrite();
    [[nodiscard]] bool isInWriteTransaction() const;

    // Writing, inside a write transaction only. Removing a key that is not stored removes
    // nothing and succeeds.
    [[nodiscard]] foundation::Status add(const Schema& schema, const Row& row, UpdatePolicy policy);
    [[nodiscard]] foundation::Status remove(const Schema& schema, const Value& primaryKey);

    // The same, for value types that know their schema.
    template <StoredObject T> [[nodiscard]] foundation::Expected<std::vector<T>> objects();
    template <StoredObject T>
    [[nodiscard]] foundation::Expected<std::optional<T>> object(const Value& primaryKey);
    template <StoredObject T>
    [[nodiscard]] foundation::Status add(const T& object, UpdatePolicy policy) {
        return add(T::schema(), object.toRow(), policy);
    }
    template <StoredObject T> [[nodiscard]] foundation::Status remove(const T& object) {
        const Schema& schema = T::schema();
        return remove(schema, object.toRow()[schema.primaryKeyIndex()]);
    }

private:
    enum class Query { selectAll, selectByKey, insert, upsert, removeByKey };
    static constexpr std::size_t queryCount = 5;
    enum class Control { dataVersion, begin, beginRead, commit, rollback };
    static constexpr std::size_t controlCount = 5;
    struct Table {
        const Schema* schema = nullptr;
        std::array<std::optional<Statement>, queryCount> statements;
    };
    struct DatabaseCloser {
        void operator()(sqlite3* database) const;
    };

    [[nodiscard]] foundation::Status prepareFile();
    [[nodiscard]] foundation::Expected<bool> needsUpgrade(std::int64_t fileVersion);
    [[nodiscard]] foundation::Status upgradeFile();
    [[nodiscard]] foundation::Status upgradeInTransaction();
    [[nodiscard]] foundation::Status verifyTables();
    [[nodiscard]] foundation::Expected<std::int64_t> dataVersion();
    [[nodiscard]] foundation::Status beginRead();
    void endRead();

    [[nodiscard]] foundation::Expected<Statement*> statement(const Schema& schema, Query query);
    [[nodiscard]] foundation::Expected<Statement*> statement(Control control);
    [[nodiscard]] foundation::Status run(Control control);
    [[nodiscard]] foundation::Status bindRow(Statement& statement, const Schema& schema,
                                             const Row& row);
    [[nodiscard]] Row readRow(const Statement& statement, const Schema& schema) const;

    // Declared first so that it is closed after every statement is finalised.
    std::unique_ptr<sqlite3, DatabaseCloser> database_;
    Configuration configuration_;
    // Prepared statements by table name, made on first use.
    std::unordered_map<std::string, Table> tables_;
    std::array<std::optional<Statement>, controlCount> controls_;
    std::int64_t seenDataVersion_ = 0;
};

template <class Read> auto Realm::refreshedRead(Read read) -> decltype(read()) {
    if (isInWriteTransaction()) {
        refresh();
        return read();
    }
    if (auto begun = beginRead(); !begun)
        return begun.error();
    refresh();
    auto result = read();
    endRead();
    return result;
}

template <StoredObject T> foundation::Expected<std::vector<T>> Realm::objects() {
    auto rows = objects(T::schema());
    if (!rows)
        return rows.error();
    std::vector<T> result;
    result.reserve(rows->size());
    for (const Row& row : *rows)
        result.push_back(T::fromRow(row));
    return result;
}

template <StoredObject T>
foundation::Expected<std::optional<T>> Realm::object(const Value& primaryKey) {
    auto row = object(T::schema(), primaryKey);
    if (!row)
        return row.error();
    if (!row->has_value())
        return std::optional<T>();
    return std::optional<T>(T::fromRow(**row));
}

} // namespace persistence
