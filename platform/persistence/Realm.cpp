/*
 * Opens a SQLite file as a store for the configured object types and reads and writes rows of
 * them. open() makes the handle; prepareFile() then checks the file's version and integrity while
 * only reading, upgrades it in one write transaction when it is older or lacks a table, records
 * the data version that refresh() compares against, and checks every table against its schema.
 * Statements are prepared on first use and cached, per table and query and per control statement;
 * every row query first checks that the caller's schema is the configured one. Writes go through
 * beginWrite(), add() or remove(), then commitWrite() or cancelWrite().
 */
#include "persistence/Realm.h"

#include "persistence/Errors.h"
#include "persistence/FileSchema.h"
#include "persistence/SqlText.h"

#include <cassert>
#include <climits>
#include <sqlite3.h>

namespace persistence {
namespace {

// How long a write waits for another process's write to finish before it fails.
constexpr int busyTimeoutMilliseconds = 5000;

// Indexed by Realm::Query.
std::string sqlFor(const Schema& schema, std::size_t query) {
    using namespace sql;
    // Each builder's position is the numeric value of the Query it serves, so this order follows
    // that enum.
    static constexpr std::string (*builders[])(const Schema&) = {selectAll, selectByKey, insert,
                                                                 upsert, removeByKey};
    return builders[query](schema);
}

// The error for a file written by a later schema; prepareFile() and upgradeInTransaction() refuse
// with it before writing anything.
foundation::Error newerFile(std::int64_t fileVersion, std::uint32_t configured) {
    return persistenceError(ErrorCode::newerSchemaVersion,
                            "the database file has schema version " + std::to_string(fileVersion) +
                                ", newer than " + std::to_string(configured));
}

} // namespace

void Realm::DatabaseCloser::operator()(sqlite3* database) const {
    sqlite3_close_v2(database);
}

// The schema version must fit SQLite's signed user_version. NOMUTEX opens the connection without
// SQLite's own serialising mutex.
foundation::Expected<std::shared_ptr<Realm>> Realm::open(Configuration configuration) {
    assert(configuration.schemaVersion <= INT32_MAX);
    const std::string path = configuration.fileURL.string();
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(path.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The Realm owns the handle before the open result is checked, so a handle left by a failed
    // open is closed when realm leaves scope; the error text is read from it first, while the
    // return value is built.
    auto realm = std::make_shared<Realm>(Key{}, raw, std::move(configuration));
    if (opened != SQLITE_OK)
        return sqliteError(raw, "open " + path);
    // While another connection holds a lock, statements retry for up to busyTimeoutMilliseconds
    // before failing busy.
    sqlite3_busy_timeout(raw, busyTimeoutMilliseconds);
    if (auto prepared = realm->prepareFile(); !prepared)
        return prepared.error();
    return realm;
}

Realm::Realm(Key, sqlite3* database, Configuration configuration)
    : database_(database), configuration_(std::move(configuration)) {
    // The entries point into configuration_.objectTypes, which nothing here changes after
    // construction.
    for (const Schema& schema : configuration_.objectTypes)
        tables_.emplace(schema.table, Table{&schema, {}});
}

Realm::~Realm() = default;

// Everything up to the decision to upgrade only reads, so a file that is refused stays as
// it was, byte for byte.
foundation::Status Realm::prepareFile() {
    auto fileVersion = fileschema::userVersion(database_.get());
    if (!fileVersion)
        return fileVersion.error();
    // SQLite keeps the version signed: a negative one was written as a number above INT32_MAX.
    if (*fileVersion < 0 || *fileVersion > configuration_.schemaVersion)
        return newerFile(*fileVersion, configuration_.schemaVersion);
    // Integrity is checked only on files that the version check let through.
    if (auto intact = fileschema::checkIntegrity(database_.get()); !intact)
        return intact;
    auto upgrade = needsUpgrade(*fileVersion);
    if (!upgrade)
        return upgrade.error();
    if (*upgrade)
        if (auto upgraded = upgradeFile(); !upgraded)
            return upgraded;
    auto version = dataVersion();
    if (!version)
        return version.error();
    seenDataVersion_ = *version;
    // Runs even when no upgrade was needed, so a file at the configured version with a changed or
    // missing column is refused.
    return verifyTables();
}

// Example: a new file reads version 0 and has no tables; with schemaVersion 0 the version check
// passes, but the first missing table makes this true, so the tables get created. Only a table's
// presence counts here; missing columns at the same version are left for verifyTables() to refuse.
foundation::Expected<bool> Realm::needsUpgrade(std::int64_t fileVersion) {
    if (fileVersion < configuration_.schemaVersion)
        return true;
    for (const Schema& schema : configuration_.objectTypes) {
        auto shape = fileschema::tableShape(database_.get(), schema);
        if (!shape)
            return shape.error();
        if (!shape->exists)
            return true;
    }
    return false;
}

// One transaction: any failure, including the commit's, rolls back, so the file keeps its old
// version and tables.
foundation::Status Realm::upgradeFile() {
    if (auto begun = beginWrite(); !begun)
        return begun;
    foundation::Status upgraded = upgradeInTransaction();
    if (upgraded)
        upgraded = commitWrite();
    if (!upgraded)
        cancelWrite();
    return upgraded;
}

// Reads the file again under the write lock: another process may have upgraded it since.
foundation::Status Realm::upgradeInTransaction() {
    sqlite3* database = database_.get();
    auto fileVersion = fileschema::userVersion(database);
    if (!fileVersion)
        return fileVersion.error();
    const std::uint32_t configured = configuration_.schemaVersion;
    if (*fileVersion < 0 || *fileVersion > configured)
        return newerFile(*fileVersion, configured);
    auto isNew = fileschema::isEmpty(database);
    if (!isNew)
        return isNew.error();
    const bool isOlder = *fileVersion < configured;

    for (const Schema& schema : configuration_.objectTypes) {
        auto shape = fileschema::tableShape(database, schema);
        if (!shape)
            return shape.error();
        // A missing table is created whole from its schema, whether the file is older or not.
        if (!shape->exists) {
            if (auto created = execute(database, sql::createTable(schema)); !created)
                return created;
            continue;
        }
        // At the same version only missing tables are made; column differences are left to
        // verifyTables().
        if (!isOlder)
            continue;
        // Columns are only added, never changed or dropped; a changed type makes verifyTables()
        // fail and the whole upgrade roll back.
        for (const Column& column : shape->missingColumns)
            if (auto added = execute(database, sql::addColumn(schema, column)); !added)
                return added;
    }
    // Checked before the migration block runs, so the block sees tables that match the schemas.
    if (auto verified = verifyTables(); !verified)
        return verified;
    // A file made just now has nothing to migrate, so the block is skipped. Example: a file at
    // version 1 opened with schemaVersion 3 gives the block 1.
    if (isOlder && !*isNew && configuration_.migrationBlock)
        configuration_.migrationBlock(*this, static_cast<std::uint32_t>(*fileVersion));
    if (!isOlder)
        return {};
    // Written last, in the same transaction, so the version rises only together with the tables'
    // changes.
    return fileschema::setUserVersion(database, configured);
}

// Fails at the first table that differs; a missing table replaces any column list in the message,
// which otherwise reads like " missing age changed name".
foundation::Status Realm::verifyTables() {
    for (const Schema& schema : configuration_.objectTypes) {
        auto shape = fileschema::tableShape(database_.get(), schema);
        if (!shape)
            return shape.error();
        std::string differences;
        for (const Column& column : shape->missingColumns)
            differences += " missing " + column.name;
        for (const std::string& name : shape->mismatchedColumns)
            differences += " changed " + name;
        if (!shape->exists)
            differences = " missing table";
        if (!differences.empty())
            return persistenceError(
                ErrorCode::schemaMismatch,
                "the table " + schema.table +
                    " differs from its schema at the same version:" + differences);
    }
    return {};
}

foundation::Expected<std::int64_t> Realm::dataVersion() {
    auto statement = this->statement(Control::dataVersion);
    if (!statement)
        return statement.error();
    Statement::Use use(**statement);
    auto row = (*statement)->step();
    if (!row)
        return row.error();
    return *row ? std::get<std::int64_t>((*statement)->column(0, ColumnType::integer)) : 0;
}

// True only when the data version moved since it was last read; a failed read reports no change.
bool Realm::refresh() {
    auto version = dataVersion();
    if (!version || *version == seenDataVersion_)
        return false;
    seenDataVersion_ = *version;
    return true;
}

// DEFERRED: the first read takes the shared lock, which the transaction then keeps.
foundation::Status Realm::beginRead() {
    return run(Control::beginRead);
}

// Ending a transaction that only read cannot lose anything; should the commit fail, rolling
// back as a cancelled write does still lets go of the lock.
void Realm::endRead() {
    if (!run(Control::commit))
        cancelWrite();
}

// Every row of the table, each read in the schema's column order.
foundation::Expected<std::vector<Row>> Realm::objects(const Schema& schema) {
    auto statement = this->statement(schema, Query::selectAll);
    if (!statement)
        return statement.error();
    Statement::Use use(**statement);
    std::vector<Row> rows;
    for (;;) {
        auto row = (*statement)->step();
        if (!row)
            return row.error();
        if (!*row)
            return rows;
        rows.push_back(readRow(**statement, schema));
    }
}

// The row whose primary key equals primaryKey, or empty when there is none.
foundation::Expected<std::optional<Row>> Realm::object(const Schema& schema,
                                                       const Value& primaryKey) {
    auto statement = this->statement(schema, Query::selectByKey);
    if (!statement)
        return statement.error();
    Statement::Use use(**statement);
    if (auto bound = (*statement)->bind(1, primaryKey); !bound)
        return bound.error();
    auto row = (*statement)->step();
    if (!row)
        return row.error();
    if (!*row)
        return std::optional<Row>();
    return std::optional<Row>(readRow(**statement, schema));
}

// IMMEDIATE takes the write lock at once, so a transaction that began can also commit.
foundation::Status Realm::beginWrite() {
    return run(Control::begin);
}

foundation::Status Realm::commitWrite() {
    return run(Control::commit);
}

void Realm::cancelWrite() {
    // SQLite already rolled back by itself after some failures (a full disk, an I/O error).
    if (isInWriteTransaction())
        static_cast<void>(run(Control::rollback));
}

// Outside refreshedRead the handle never holds a read transaction open, so any open
// transaction is a write.
bool Realm::isInWriteTransaction() const {
    return sqlite3_get_autocommit(database_.get()) == 0;
}

// UpdatePolicy::all uses the upsert statement and any other policy a plain insert; the whole row
// is checked against the schema while it is bound.
foundation::Status Realm::add(const Schema& schema, const Row& row, UpdatePolicy policy) {
    assert(isInWriteTransaction() && "objects are added inside a write transaction");
    auto statement =
        this->statement(schema, policy == UpdatePolicy::all ? Query::upsert : Query::insert);
    if (!statement)
        return statement.error();
    Statement::Use use(**statement);
    if (auto bound = bindRow(**statement, schema, row); !bound)
        return bound;
    if (auto done = (*statement)->step(); !done)
        return done.error();
    return {};
}

foundation::Status Realm::remove(const Schema& schema, const Value& primaryKey) {
    assert(isInWriteTransaction() && "objects are removed inside a write transaction");
    auto statement = this->statement(schema, Query::removeByKey);
    if (!statement)
        return statement.error();
    Statement::Use use(**statement);
    if (auto bound = (*statement)->bind(1, primaryKey); !bound)
        return bound;
    if (auto done = (*statement)->step(); !done)
        return done.error();
    return {};
}

// Prepared on first use and kept in the table's slot, so later calls reuse it; the returned
// pointer points into this Realm.
foundation::Expected<Statement*> Realm::statement(const Schema& schema, Query query) {
    // Rows are bound and read by the caller's schema, so it must be the configured one itself.
    const auto table = tables_.find(schema.table);
    // The schema is compared by value, so one with the configured table name but other columns is
    // refused too.
    if (table == tables_.end() || *table->second.schema != schema)
        return persistenceError(ErrorCode::unknownClass,
                                schema.table + " is not one of the store's object types");
    const auto index = static_cast<std::size_t>(query);
    std::optional<Statement>& slot = table->second.statements[index];
    if (!slot) {
        auto prepared = Statement::prepare(database_.get(), sqlFor(*table->second.schema, index));
        if (!prepared)
            return prepared.error();
        slot.emplace(std::move(*prepared));
    }
    return &*slot;
}

// texts is indexed by the Control value, so its order follows that enum.
foundation::Expected<Statement*> Realm::statement(Control control) {
    static constexpr const char* texts[] = {"PRAGMA data_version", "BEGIN IMMEDIATE", "BEGIN",
                                            "COMMIT", "ROLLBACK"};
    const auto index = static_cast<std::size_t>(control);
    std::optional<Statement>& slot = controls_[index];
    if (!slot) {
        auto prepared = Statement::prepare(database_.get(), texts[index]);
        if (!prepared)
            return prepared.error();
        slot.emplace(std::move(*prepared));
    }
    return &*slot;
}

// Steps a control statement such as BEGIN or COMMIT once; only its success matters.
foundation::Status Realm::run(Control control) {
    auto statement = this->statement(control);
    if (!statement)
        return statement.error();
    Statement::Use use(**statement);
    if (auto done = (*statement)->step(); !done)
        return done.error();
    return {};
}

foundation::Status Realm::bindRow(Statement& statement, const Schema& schema, const Row& row) {
    // Example: 3 values for a schema of 2 columns fail here, before anything is bound.
    if (row.size() != schema.columns.size())
        return persistenceError(ErrorCode::invalidRow,
                                "a row of " + schema.table + " has " + std::to_string(row.size()) +
                                    " values for " + std::to_string(schema.columns.size()) +
                                    " columns");
    for (std::size_t index = 0; index < row.size(); ++index) {
        const Column& column = schema.columns[index];
        if (!holdsType(row[index], column.type))
            return persistenceError(ErrorCode::invalidRow, "the value for " + schema.table + "." +
                                                               column.name + " has the wrong type");
        // SQL parameters count from 1 while row values count from 0, hence index + 1.
        if (auto bound = statement.bind(static_cast<int>(index) + 1, row[index]); !bound)
            return bound;
    }
    return {};
}

// Reads columns 0 up to the schema's count, each as its column's type; the statement must stand on
// a row.
Row Realm::readRow(const Statement& statement, const Schema& schema) const {
    Row row;
    row.reserve(schema.columns.size());
    for (std::size_t index = 0; index < schema.columns.size(); ++index)
        row.push_back(statement.column(static_cast<int>(index), schema.columns[index].type));
    return row;
}

} // namespace persistence
