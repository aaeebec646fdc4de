#pragma once

// Internal to photos: the SQLite file that lists the library's assets.

#include "foundation/Error.h"
#include "photos/Asset.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace photos {

// One connection to the index, for one operation on one thread. Several processes may use the
// same library in turn: writes take the database's write lock in a transaction of their own,
// and a connection that finds the lock taken waits for it (busy timeout) rather than failing.
class LibraryIndex {
public:
    // Opens (creating when needed) the index of the library in the folder.
    [[nodiscard]] static foundation::Expected<LibraryIndex>
    open(const std::filesystem::path& library);

    // Adds the assets, all or none. Their resource files must lie inside the library folder.
    [[nodiscard]] foundation::Status add(const std::vector<Asset>& assets);

    // The assets with these identifiers, each once, in the order they were added; at most
    // `limit` of them when it is positive.
    [[nodiscard]] foundation::Expected<FetchResult>
    fetch(const std::vector<std::string>& localIdentifiers, int limit);

    // The identifier of every asset listed.
    [[nodiscard]] foundation::Expected<std::vector<std::string>> localIdentifiers();

private:
    struct ConnectionDeleter {
        void operator()(sqlite3* connection) const;
    };
    LibraryIndex(std::filesystem::path library, sqlite3* connection);

    [[nodiscard]] foundation::Status createSchemaIfNeeded();
    [[nodiscard]] foundation::Status insert(const Asset& asset);
    [[nodiscard]] foundation::Status readResources(long long position, Asset& asset);
    [[nodiscard]] foundation::Status execute(const char* sql);
    [[nodiscard]] foundation::Error error(const std::string& what) const;

    std::filesystem::path library_;
    std::unique_ptr<sqlite3, ConnectionDeleter> connection_;
};

} // namespace photos
