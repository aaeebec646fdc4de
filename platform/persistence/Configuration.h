#pragma once

#include "persistence/Schema.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace persistence {

class Realm;

// Runs inside the write transaction that upgrades a file from `oldSchemaVersion`, after the
// missing tables and columns were added; it may read and write through the handle.
using MigrationBlock = std::function<void(Realm& realm, std::uint32_t oldSchemaVersion)>;

// Where a store lives and what it holds. The file's `PRAGMA user_version` carries the schema
// version, which must not exceed INT32_MAX (SQLite keeps it as a signed 32-bit number).
struct Configuration {
    std::filesystem::path fileURL;
    std::uint32_t schemaVersion = 0;
    MigrationBlock migrationBlock;
    std::vector<Schema> objectTypes;

    // "default.realm" in the app's Documents folder, schema version 0, no migration block
    // and no object types.
    [[nodiscard]] static Configuration defaultConfiguration();
};

} // namespace persistence
