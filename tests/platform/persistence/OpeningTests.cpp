/*
 * Tests what Realm::open does with an existing file: refusing bad or unfit ones untouched, opening
 * one of the same version without writing to it, migrating an older one, and creating a store in a
 * new or empty file. The fixture writes raw bytes, damages a real store or builds tables with the
 * sqlite3 program, and the tests compare the file's bytes before and after opening.
 */
#include "persistence/Errors.h"
#include "persistence/Realm.h"
#include "platform/persistence/Item.h"
#include "platform/persistence/SqliteShell.h"
#include "platform/persistence/StoreTest.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using persistence::ErrorCode;
using persistence::Realm;
using testsupport::fileBytes;
using testsupport::sqlite3Output;

namespace {

class OpeningTest : public StoreTest {
public:
    // Truncates, then writes the bytes exactly in binary mode.
    void write(const std::string& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    // A real store several pages long, then one of its inner pages overwritten.
    void makeDamagedFile() {
        {
            // Scoped so the handle closes before the file's bytes are read.
            auto realm = open();
            ASSERT_TRUE(realm);
            std::vector<Item> items;
            for (int index = 0; index < 100; ++index)
                items.push_back({std::to_string(index), std::string(500, 'x')});
            store(*realm, items);
        }
        std::string bytes = fileBytes(file);
        ASSERT_GT(bytes.size(), 4u * 4096);
        // Overwrites bytes 8192 to 12287 with one fixed byte.
        std::fill(bytes.begin() + 2 * 4096, bytes.begin() + 3 * 4096, '\x5a');
        write(bytes);
    }
    // Tables as written by the sqlite3 program; `ddl` ends with the user_version pragma.
    void makeFileWith(const std::string& ddl) { sqlite3Output(file, ddl); }
};

// Left unclosed and without the flag column, so each case appends its own flag column or just the
// closing parenthesis.
const char* const itemTable = "CREATE TABLE Item (id TEXT NOT NULL PRIMARY KEY, name TEXT NOT "
                              "NULL, score REAL NOT NULL, count INTEGER NOT NULL";

TEST_F(OpeningTest, RefusedFilesAreLeftByteForByte) {
    struct Case {
        const char* name;
        std::function<void(OpeningTest&)> make;
        std::optional<ErrorCode> code; // none: SQLite's own error
    };
    const Case cases[] = {
        {"not a database", [](OpeningTest& test) { test.write(std::string(8192, '\x07')); }, {}},
        {"a damaged page", [](OpeningTest& test) { test.makeDamagedFile(); },
         ErrorCode::damagedFile},
        {"a newer schema version",
         [](OpeningTest& test) {
             // Version 4 is above the 3 that this store writes.
             test.makeFileWith(std::string(itemTable) +
                               ", flag BOOLEAN NOT NULL); PRAGMA user_version = 4;");
         },
         ErrorCode::newerSchemaVersion},
        {"a negative schema version",
         [](OpeningTest& test) {
             // A negative version is refused as newer rather than treated as older.
             test.makeFileWith("CREATE TABLE t (x); PRAGMA user_version = -1;");
         },
         ErrorCode::newerSchemaVersion},
        {"a changed column type at the same version",
         [](OpeningTest& test) {
             // Same version as the store writes, but flag declared TEXT instead of BOOLEAN.
             test.makeFileWith(std::string(itemTable) +
                               ", flag TEXT NOT NULL); PRAGMA user_version = 3;");
         },
         ErrorCode::schemaMismatch},
        {"a missing column at the same version",
         [](OpeningTest& test) {
             test.makeFileWith(std::string(itemTable) + "); PRAGMA user_version = 3;");
         },
         ErrorCode::schemaMismatch},
        {"an older version whose key column is missing",
         [](OpeningTest& test) {
             // An older file whose upgrade fails inside SQLite, so the error comes in SQLite's
             // domain.
             test.makeFileWith("CREATE TABLE Item (name TEXT); INSERT INTO Item VALUES ('n'); "
                               "PRAGMA user_version = 1;");
         },
         {}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case starts from no file at all.
        std::filesystem::remove(file);
        testCase.make(*this);
        const std::string before = fileBytes(file);
        // An empty file would open as a new store, so the check guards the case setup.
        ASSERT_FALSE(before.empty());

        auto realm = Realm::open(configuration());
        ASSERT_FALSE(realm);
        if (testCase.code) {
            EXPECT_EQ(realm.error().domain, persistence::persistenceErrorDomain);
            EXPECT_EQ(realm.error().code, static_cast<int>(*testCase.code));
        } else {
            EXPECT_EQ(realm.error().domain, persistence::sqliteErrorDomain)
                << realm.error().description;
        }
        EXPECT_FALSE(realm.error().description.empty());
        // Refusal must not have written anything, whichever path refused.
        EXPECT_EQ(fileBytes(file), before);
    }
}

TEST_F(OpeningTest, AFileOfTheSameVersionOpensWithoutBeingWritten) {
    {
        auto realm = open();
        ASSERT_TRUE(realm);
        store(*realm, {{"a"}});
    }
    const std::string before = fileBytes(file);
    auto calls = 0;
    auto configuration = this->configuration();
    // Counts calls; at the same version the block must not run.
    configuration.migrationBlock = [&](Realm&, std::uint32_t) { ++calls; };
    auto realm = open(configuration);
    ASSERT_TRUE(realm);
    EXPECT_EQ(storedIds(*realm), std::vector<std::string>{"a"});
    EXPECT_EQ(calls, 0);
    // Closes the handle before the bytes are compared.
    realm.reset();
    EXPECT_EQ(fileBytes(file), before);
}

TEST_F(OpeningTest, AnOlderFileGetsMissingColumnsThenTheMigrationBlock) {
    // A version 1 file with an Item table that lacks the flag column, holding one row.
    makeFileWith(std::string(itemTable) +
                 "); INSERT INTO Item VALUES ('old', 'kept', 1.5, 2); PRAGMA user_version = 1;");
    std::vector<std::uint32_t> oldVersions;
    auto configuration = this->configuration();
    configuration.migrationBlock = [&](Realm& realm, std::uint32_t oldVersion) {
        oldVersions.push_back(oldVersion);
        // The block runs inside the write transaction that upgrades the file.
        EXPECT_TRUE(realm.isInWriteTransaction());
        EXPECT_TRUE(realm.add(Item{"migrated"}, persistence::UpdatePolicy::all));
    };
    auto realm = open(configuration);
    ASSERT_TRUE(realm);

    EXPECT_EQ(oldVersions, std::vector<std::uint32_t>{1});
    // The old row gains flag false from the added column's default, and the block's own row is
    // stored after it.
    EXPECT_EQ(stored(*realm), (std::vector<Item>{{"old", "kept", 1.5, 2, false}, {"migrated"}}));
    EXPECT_FALSE(realm->isInWriteTransaction());
    EXPECT_EQ(sqlite3Output(file, "PRAGMA user_version"), "3\n");
    // The added column is declared BOOLEAN NOT NULL with default 0.
    EXPECT_EQ(sqlite3Output(file, "SELECT type, \"notnull\", dflt_value FROM "
                                  "pragma_table_info('Item') WHERE name = 'flag'"),
              "BOOLEAN|1|0\n");
}

TEST_F(OpeningTest, ANewFileIsNotMigrated) {
    auto calls = 0;
    auto configuration = this->configuration();
    configuration.migrationBlock = [&](Realm&, std::uint32_t) { ++calls; };
    ASSERT_TRUE(open(configuration));
    // A freshly created file skips the migration block.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(sqlite3Output(file, "PRAGMA user_version"), "3\n");
}

TEST_F(OpeningTest, AnEmptyFileIsANewStore) {
    // A zero-byte file, not a missing one.
    write("");
    auto realm = open();
    ASSERT_TRUE(realm);
    EXPECT_TRUE(stored(*realm).empty());
    EXPECT_EQ(sqlite3Output(file, "PRAGMA user_version"), "3\n");
}

} // namespace
