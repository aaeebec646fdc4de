/*
 * Stores the library's asset list in an SQLite file, index.sqlite, inside the library folder. open
 * creates the folder and file, sets a busy timeout and creates or checks the schema. add writes
 * whole assets in one write transaction, and fetch reads assets and their resources in one read
 * transaction. Resource paths are stored relative to the library and joined back on read. Each
 * failure becomes an internalError carrying SQLite's message.
 */
#include "photos/LibraryIndex.h"

#include "photos/PhotosError.h"

#include <map>
#include <sqlite3.h>

namespace photos {
namespace {

// This must equal the user_version that the schema script sets.
constexpr int schemaVersion = 1;
// Long enough for another process to finish copying a large movie into the library.
constexpr int busyTimeoutMilliseconds = 30000;

// position grows with each insert, so it records the order assets were added. Resources are keyed
// by (asset, ordinal), which keeps each asset's resource order, and path holds a path relative to
// the library.
constexpr const char* schema = R"sql(
    CREATE TABLE IF NOT EXISTS assets (
        position INTEGER PRIMARY KEY AUTOINCREMENT,
        localIdentifier TEXT NOT NULL UNIQUE,
        mediaType INTEGER NOT NULL,
        pixelWidth INTEGER NOT NULL,
        pixelHeight INTEGER NOT NULL);
    CREATE TABLE IF NOT EXISTS resources (
        asset INTEGER NOT NULL REFERENCES assets(position),
        ordinal INTEGER NOT NULL,
        type INTEGER NOT NULL,
        originalFilename TEXT NOT NULL,
        path TEXT NOT NULL,
        PRIMARY KEY (asset, ordinal));
    PRAGMA user_version = 1;
)sql";

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// SQLITE_TRANSIENT makes SQLite copy the text, so the string may be destroyed after binding. The
// explicit length keeps embedded NUL bytes.
void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

// A NULL column gives an empty string, and the length comes from column_bytes rather than a
// terminator.
std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

} // namespace

void LibraryIndex::ConnectionDeleter::operator()(sqlite3* connection) const {
    sqlite3_close(connection);
}

LibraryIndex::LibraryIndex(std::filesystem::path library, sqlite3* connection)
    : library_(std::move(library)), connection_(connection) {}

foundation::Expected<LibraryIndex> LibraryIndex::open(const std::filesystem::path& library) {
    std::error_code ignored;
    std::filesystem::create_directories(library, ignored);
    sqlite3* connection = nullptr;
    const int result = sqlite3_open_v2((library / "index.sqlite").c_str(), &connection,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The index takes ownership before the result is checked, so a handle returned with a failed
    // open is still closed and its message can be read. A null handle gives "out of memory".
    LibraryIndex index(library, connection);
    if (result != SQLITE_OK)
        return index.error("cannot open the photo library index");
    // While another process holds the lock, statements wait up to 30 seconds instead of failing at
    // once.
    sqlite3_busy_timeout(connection, busyTimeoutMilliseconds);
    if (auto status = index.createSchemaIfNeeded(); !status)
        return status.error();
    return index;
}

foundation::Status LibraryIndex::createSchemaIfNeeded() {
    Statement version;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(connection_.get(), "PRAGMA user_version", -1, &raw, nullptr) !=
        SQLITE_OK)
        return error("reading the index version");
    version.reset(raw);
    if (sqlite3_step(version.get()) != SQLITE_ROW)
        return error("reading the index version");
    const int found = sqlite3_column_int(version.get(), 0);
    // The statement is finalized here so no read statement is still open when the write
    // transaction begins.
    version.reset();
    if (found == schemaVersion)
        return {};
    // A newer index is refused instead of being read with an older layout.
    if (found > schemaVersion)
        return makeError(ErrorCode::internalError,
                         "the photo library index is newer than this program (version " +
                             std::to_string(found) + ")");
    // Another process may be creating it at this moment: the write lock orders the two, and
    // IF NOT EXISTS makes the second creation change nothing.
    if (auto status = execute("BEGIN IMMEDIATE"); !status)
        return status;
    if (sqlite3_exec(connection_.get(), schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        // The message is taken before ROLLBACK, because the rollback would replace SQLite's last
        // error.
        auto failure = error("creating the index");
        (void)execute("ROLLBACK");
        return failure;
    }
    return execute("COMMIT");
}

foundation::Status LibraryIndex::add(const std::vector<Asset>& assets) {
    // BEGIN IMMEDIATE takes the write lock at the start. The assets are inserted in one
    // transaction, so a failure on any of them rolls back all of them and the index is left
    // unchanged.
    if (auto status = execute("BEGIN IMMEDIATE"); !status)
        return status;
    for (const auto& asset : assets) {
        if (auto status = insert(asset); !status) {
            (void)execute("ROLLBACK");
            return status;
        }
    }
    if (auto status = execute("COMMIT"); !status) {
        (void)execute("ROLLBACK");
        return status;
    }
    return {};
}

foundation::Status LibraryIndex::insert(const Asset& asset) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(connection_.get(),
                           "INSERT INTO assets (localIdentifier, mediaType, pixelWidth, "
                           "pixelHeight) VALUES (?1, ?2, ?3, ?4)",
                           -1, &raw, nullptr) != SQLITE_OK)
        return error("adding an asset");
    Statement assetRow(raw);
    bindText(raw, 1, asset.localIdentifier);
    sqlite3_bind_int(raw, 2, static_cast<int>(asset.mediaType));
    sqlite3_bind_int(raw, 3, asset.pixelWidth);
    sqlite3_bind_int(raw, 4, asset.pixelHeight);
    if (sqlite3_step(raw) != SQLITE_DONE)
        return error("adding an asset");
    // The new row's position links every resource row below to this asset.
    const sqlite3_int64 position = sqlite3_last_insert_rowid(connection_.get());

    if (sqlite3_prepare_v2(connection_.get(),
                           "INSERT INTO resources (asset, ordinal, type, originalFilename, path) "
                           "VALUES (?1, ?2, ?3, ?4, ?5)",
                           -1, &raw, nullptr) != SQLITE_OK)
        return error("adding a resource");
    Statement resourceRow(raw);
    for (size_t ordinal = 0; ordinal < asset.resources.size(); ++ordinal) {
        const auto& resource = asset.resources[ordinal];
        // The one prepared statement is reused for each resource. Resetting it before rebinding
        // lets it step again, and all five parameters are bound anew each time.
        sqlite3_reset(raw);
        sqlite3_bind_int64(raw, 1, position);
        sqlite3_bind_int(raw, 2, static_cast<int>(ordinal));
        sqlite3_bind_int(raw, 3, static_cast<int>(resource.type));
        bindText(raw, 4, resource.originalFilename);
        // With library /L, the file /L/Assets/X/Photo.jpg is stored as "Assets/X/Photo.jpg", using
        // '/' separators; readResources joins it back onto library_.
        bindText(raw, 5, resource.file.lexically_relative(library_).generic_string());
        if (sqlite3_step(raw) != SQLITE_DONE)
            return error("adding a resource");
    }
    return {};
}

foundation::Expected<FetchResult>
LibraryIndex::fetch(const std::vector<std::string>& localIdentifiers, int limit) {
    // One read transaction, so the assets and their resources come from the same state.
    if (auto status = execute("BEGIN"); !status)
        return status.error();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(connection_.get(),
                           "SELECT position, localIdentifier, mediaType, pixelWidth, pixelHeight "
                           "FROM assets WHERE localIdentifier = ?1",
                           -1, &raw, nullptr) != SQLITE_OK) {
        auto failure = error("fetching assets");
        (void)execute("ROLLBACK");
        return failure;
    }
    Statement query(raw);
    // Keying by position returns assets in the order they were added, whatever order the
    // identifiers were given in. Unknown identifiers are skipped, and a repeated identifier gives
    // one asset because emplace keeps the first entry.
    std::map<sqlite3_int64, Asset> byPosition;
    for (const auto& identifier : localIdentifiers) {
        sqlite3_reset(raw);
        bindText(raw, 1, identifier);
        if (sqlite3_step(raw) != SQLITE_ROW)
            continue;
        Asset asset;
        asset.localIdentifier = columnText(raw, 1);
        asset.mediaType = static_cast<MediaType>(sqlite3_column_int(raw, 2));
        asset.pixelWidth = sqlite3_column_int(raw, 3);
        asset.pixelHeight = sqlite3_column_int(raw, 4);
        byPosition.emplace(sqlite3_column_int64(raw, 0), std::move(asset));
    }
    // The lookup statement is finalized before readResources prepares its own statements.
    query.reset();

    FetchResult assets;
    for (auto& [position, asset] : byPosition) {
        // A limit of zero or less means no limit. The limit applies after sorting: for identifiers
        // [B, A] with A at position 3, B at position 7 and a limit of 1, only A is returned.
        if (limit > 0 && static_cast<int>(assets.size()) == limit)
            break;
        if (auto status = readResources(position, asset); !status) {
            (void)execute("ROLLBACK");
            return status.error();
        }
        assets.push_back(std::move(asset));
    }
    if (auto status = execute("COMMIT"); !status)
        return status.error();
    return assets;
}

foundation::Expected<std::vector<std::string>> LibraryIndex::localIdentifiers() {
    sqlite3_stmt* raw = nullptr;
    // A single statement, so no explicit transaction is opened.
    if (sqlite3_prepare_v2(connection_.get(), "SELECT localIdentifier FROM assets", -1, &raw,
                           nullptr) != SQLITE_OK)
        return error("listing assets");
    Statement query(raw);
    std::vector<std::string> identifiers;
    int step;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW)
        identifiers.push_back(columnText(raw, 0));
    if (step != SQLITE_DONE)
        return error("listing assets");
    return identifiers;
}

foundation::Status LibraryIndex::readResources(long long position, Asset& asset) {
    sqlite3_stmt* raw = nullptr;
    // Ordering by ordinal restores the order the resources were added in, and each resource gets
    // the asset's identifier.
    if (sqlite3_prepare_v2(connection_.get(),
                           "SELECT type, originalFilename, path FROM resources WHERE asset = ?1 "
                           "ORDER BY ordinal",
                           -1, &raw, nullptr) != SQLITE_OK)
        return error("reading resources");
    Statement query(raw);
    sqlite3_bind_int64(raw, 1, position);
    int step;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        asset.resources.push_back({static_cast<AssetResourceType>(sqlite3_column_int(raw, 0)),
                                   columnText(raw, 1), asset.localIdentifier,
                                   library_ / columnText(raw, 2)});
    }
    if (step != SQLITE_DONE)
        return error("reading resources");
    return {};
}

foundation::Status LibraryIndex::execute(const char* sql) {
    // On failure the SQL text itself is used as the description.
    if (sqlite3_exec(connection_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return error(sql);
    return {};
}

foundation::Error LibraryIndex::error(const std::string& what) const {
    // The connection is null only when SQLite could not allocate one; otherwise the message
    // describes the most recent failing call.
    const char* reason = connection_ ? sqlite3_errmsg(connection_.get()) : "out of memory";
    return makeError(ErrorCode::internalError, "photo library index: " + what + ": " + reason);
}

} // namespace photos
