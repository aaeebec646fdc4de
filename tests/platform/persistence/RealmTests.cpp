/*
 * Tests Realm's behaviour on the stored Item class: table creation, exact round trips, lookups by
 * key, listing order, write transactions and their failures, visibility between two handles,
 * refresh, and the refusal of rows and classes that do not fit. Each test opens handles on the
 * StoreTest file with open() and writes through store(). Where the on-disk result matters, the
 * file is read directly with the sqlite3 program.
 */
#include "persistence/Errors.h"
#include "persistence/Realm.h"
#include "platform/persistence/Item.h"
#include "platform/persistence/SqliteShell.h"
#include "platform/persistence/StoreTest.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <sqlite3.h>

using persistence::Realm;
using persistence::UpdatePolicy;
using testsupport::sqlite3Output;

namespace {

using RealmTest = StoreTest;

TEST_F(RealmTest, CreatesTheTableAndSchemaVersionInANewFile) {
    auto realm = open();
    ASSERT_TRUE(realm);
    EXPECT_TRUE(stored(*realm).empty());

    // A new file is stamped with version 3.
    EXPECT_EQ(sqlite3Output(file, "PRAGMA user_version"), "3\n");
    EXPECT_EQ(
        sqlite3Output(file, "SELECT name, type, pk, \"notnull\" FROM pragma_table_info('Item')"),
        "id|TEXT|1|1\nname|TEXT|0|1\nscore|REAL|0|1\ncount|INTEGER|0|1\nflag|BOOLEAN|0|1\n");
}

TEST_F(RealmTest, StoredObjectsSurviveInANewHandle) {
    const std::vector<Item> items{{"a", "first", 1.5, 7, true}, {"b", "second", -2, -9, false}};
    {
        auto realm = open();
        ASSERT_TRUE(realm);
        store(*realm, items);
    }
    auto reopened = open();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(stored(*reopened), items);
    // REAL prints -2 as -2.0, and the boolean is stored as 1 or 0; rowid order is insertion order.
    EXPECT_EQ(sqlite3Output(file, "SELECT * FROM Item ORDER BY rowid"),
              "a|first|1.5|7|1\nb|second|-2.0|-9|0\n");
}

TEST_F(RealmTest, KeepsEveryValueExactlyAsGiven) {
    // Text that looks like SQL must be stored literally, the third id holds an embedded NUL within
    // its 10 bytes, and the numeric cases reach type extremes.
    const Item cases[] = {
        {"'; DROP TABLE Item; --", "\" OR 1=1 --", 0, 0, false},
        {"emoji 😧", "ünïcödé ✓", 0.1, 1, true},
        {std::string("nul\0inside", 10), std::string("\0", 1), -0.5, -1, false},
        {"", "", 0, 0, false},
        {"extremes", "x", std::numeric_limits<double>::max(),
         std::numeric_limits<std::int64_t>::min(), true},
        {"more extremes", "y", std::numeric_limits<double>::lowest(),
         std::numeric_limits<std::int64_t>::max(), false},
        {"tiny", "z", std::numeric_limits<double>::denorm_min(), 0, true},
    };
    {
        auto realm = open();
        ASSERT_TRUE(realm);
        // Written through one handle and read back through a fresh one.
        store(*realm, std::vector<Item>(std::begin(cases), std::end(cases)));
    }
    auto realm = open();
    ASSERT_TRUE(realm);
    for (const Item& item : cases) {
        SCOPED_TRACE(item.id);
        auto found = realm->object<Item>(item.id);
        ASSERT_TRUE(found) << found.error().description;
        // found holds an optional Item; a miss would compare unequal to the expected value.
        EXPECT_EQ(*found, std::optional<Item>(item));
    }
    // Seven rows, so no case was lost or merged with another.
    EXPECT_EQ(sqlite3Output(file, "SELECT count(*) FROM Item"), "7\n");
}

TEST_F(RealmTest, FindsOneObjectByPrimaryKey) {
    auto realm = open();
    ASSERT_TRUE(realm);
    store(*realm, {{"a", "first"}, {"b", "second"}});

    auto hit = realm->object<Item>(std::string("b"));
    ASSERT_TRUE(hit);
    ASSERT_TRUE(hit->has_value());
    EXPECT_EQ((*hit)->name, "second");
    // Near misses all return an empty optional rather than an error: a case change, an empty key,
    // a trailing space.
    for (const char* absent : {"c", "A", "", "b "}) {
        SCOPED_TRACE(absent);
        auto miss = realm->object<Item>(std::string(absent));
        ASSERT_TRUE(miss);
        EXPECT_FALSE(miss->has_value());
    }
}

TEST_F(RealmTest, ListsObjectsInTheOrderTheyWereFirstAdded) {
    auto realm = open();
    ASSERT_TRUE(realm);
    store(*realm, {{"c"}, {"a"}, {"b"}});
    EXPECT_EQ(storedIds(*realm), (std::vector<std::string>{"c", "a", "b"}));

    // Overwriting an existing key keeps its place in the order.
    store(*realm, {{"a", "overwritten"}});
    EXPECT_EQ(storedIds(*realm), (std::vector<std::string>{"c", "a", "b"}));

    ASSERT_TRUE(realm->beginWrite());
    ASSERT_TRUE(realm->remove(Item{"a"}));
    ASSERT_TRUE(realm->commitWrite());
    EXPECT_EQ(storedIds(*realm), (std::vector<std::string>{"c", "b"}));

    store(*realm, {{"a"}});
    // A key added again after removal goes to the end.
    EXPECT_EQ(storedIds(*realm), (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(RealmTest, OverwriteReplacesEveryPropertyOfTheStoredObject) {
    auto realm = open();
    ASSERT_TRUE(realm);
    store(*realm, {{"a", "old", 1, 1, true}});
    const Item replacement{"a", "new", 2, 0, false};
    store(*realm, {replacement}, UpdatePolicy::all);
    EXPECT_EQ(stored(*realm), std::vector<Item>{replacement});
}

TEST_F(RealmTest, AddingAStoredKeyWithoutOverwriteFailsAndKeepsTheTransaction) {
    auto realm = open();
    ASSERT_TRUE(realm);
    store(*realm, {{"a", "old"}});

    ASSERT_TRUE(realm->beginWrite());
    // UpdatePolicy::error refuses a stored key with SQLite's primary-key constraint code.
    const auto refused = realm->add(Item{"a", "new"}, UpdatePolicy::error);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().domain, persistence::sqliteErrorDomain);
    EXPECT_EQ(refused.error().code, SQLITE_CONSTRAINT_PRIMARYKEY);
    EXPECT_NE(refused.error().description.find("UNIQUE constraint failed"), std::string::npos);
    // The failed add leaves the open transaction usable, so b is committed and a keeps "old".
    EXPECT_TRUE(realm->isInWriteTransaction());
    ASSERT_TRUE(realm->add(Item{"b"}, UpdatePolicy::error));
    ASSERT_TRUE(realm->commitWrite());

    EXPECT_EQ(stored(*realm), (std::vector<Item>{{"a", "old"}, {"b"}}));
}

TEST_F(RealmTest, CancelledWriteLeavesNothingBehind) {
    auto realm = open();
    ASSERT_TRUE(realm);
    EXPECT_FALSE(realm->isInWriteTransaction());
    ASSERT_TRUE(realm->beginWrite());
    EXPECT_TRUE(realm->isInWriteTransaction());
    ASSERT_TRUE(realm->add(Item{"a"}, UpdatePolicy::all));
    // Rolls back the add, so nothing reaches the file.
    realm->cancelWrite();
    EXPECT_FALSE(realm->isInWriteTransaction());

    EXPECT_TRUE(stored(*realm).empty());
    EXPECT_EQ(sqlite3Output(file, "SELECT count(*) FROM Item"), "0\n");
}

TEST_F(RealmTest, BeginningAWriteInsideOneFailsAndKeepsTheOpenOne) {
    auto realm = open();
    ASSERT_TRUE(realm);
    ASSERT_TRUE(realm->beginWrite());
    ASSERT_TRUE(realm->add(Item{"a"}, UpdatePolicy::all));

    // A second beginWrite fails with SQLite's message and leaves the first transaction open.
    const auto nested = realm->beginWrite();
    ASSERT_FALSE(nested);
    EXPECT_NE(nested.error().description.find("cannot start a transaction within a transaction"),
              std::string::npos);
    EXPECT_TRUE(realm->isInWriteTransaction());
    ASSERT_TRUE(realm->commitWrite());
    EXPECT_EQ(storedIds(*realm), std::vector<std::string>{"a"});
}

TEST_F(RealmTest, OtherHandlesSeeOnlyCommittedWrites) {
    auto writer = open();
    auto reader = open();
    ASSERT_TRUE(writer && reader);

    ASSERT_TRUE(writer->beginWrite());
    ASSERT_TRUE(writer->add(Item{"a"}, UpdatePolicy::all));
    // The writer sees its own uncommitted row while the reader does not.
    EXPECT_EQ(storedIds(*writer), std::vector<std::string>{"a"});
    EXPECT_TRUE(storedIds(*reader).empty());
    ASSERT_TRUE(writer->commitWrite());

    EXPECT_EQ(storedIds(*reader), std::vector<std::string>{"a"});
}

TEST_F(RealmTest, RefreshReportsCommitsOfOtherHandlesOnly) {
    auto realm = open();
    auto other = open();
    ASSERT_TRUE(realm && other);
    // False when nothing new has been committed since the handle last looked.
    EXPECT_FALSE(realm->refresh());

    store(*other, {{"a"}});
    EXPECT_TRUE(realm->refresh());
    EXPECT_FALSE(realm->refresh());

    store(*realm, {{"b"}});
    // A handle's own commits do not count as changes for its refresh.
    EXPECT_FALSE(realm->refresh());
}

TEST_F(RealmTest, ARefreshedReadRefreshesAndReadsInOneTransactionItThenEnds) {
    auto realm = open();
    auto other = open();
    ASSERT_TRUE(realm && other);
    store(*other, {{"a"}});

    // The refresh and the read run together; the closure's result is passed through.
    const auto ids = realm->refreshedRead([&] { return realm->objects<Item>(); });
    ASSERT_TRUE(ids);
    ASSERT_EQ(ids->size(), 1u);
    EXPECT_EQ(ids->front().id, "a");
    // False because refreshedRead already brought the handle up to date.
    EXPECT_FALSE(realm->refresh()) << "the read refreshed the handle";
    EXPECT_FALSE(realm->isInWriteTransaction());
    // A read lock left behind would keep this commit waiting, then failing.
    store(*other, {{"b"}});
    EXPECT_EQ(storedIds(*realm), (std::vector<std::string>{"a", "b"}));
}

TEST_F(RealmTest, ARefreshedReadInsideAWriteJoinsIt) {
    auto realm = open();
    ASSERT_TRUE(realm);
    ASSERT_TRUE(realm->beginWrite());
    ASSERT_TRUE(realm->add(Item{"a"}, UpdatePolicy::all));

    // Inside a write, the read joins the open transaction and sees its uncommitted row; the
    // transaction stays open afterwards.
    const auto found = realm->refreshedRead([&] { return realm->object<Item>(std::string("a")); });
    ASSERT_TRUE(found) << found.error().description;
    EXPECT_TRUE(found->has_value());
    EXPECT_TRUE(realm->isInWriteTransaction());
    ASSERT_TRUE(realm->commitWrite());
}

TEST_F(RealmTest, RemovingAKeyThatIsNotStoredSucceedsAndRemovesNothing) {
    auto realm = open();
    ASSERT_TRUE(realm);
    store(*realm, {{"a"}});
    ASSERT_TRUE(realm->beginWrite());
    // Removing an absent key is a success that changes nothing.
    EXPECT_TRUE(realm->remove(Item{"b"}));
    ASSERT_TRUE(realm->commitWrite());
    EXPECT_EQ(storedIds(*realm), std::vector<std::string>{"a"});
}

TEST_F(RealmTest, RefusesRowsThatDoNotFitTheSchema) {
    struct Case {
        const char* name;
        persistence::Row row;
    };
    // Each row breaks the schema by arity or by value type and is refused as invalidRow before it
    // is stored.
    const Case cases[] = {
        {"too few values", {std::string("a"), std::string("n"), 1.0, std::int64_t{1}}},
        {"too many values", {std::string("a"), std::string("n"), 1.0, std::int64_t{1}, true, true}},
        {"integer for a real",
         {std::string("a"), std::string("n"), std::int64_t{1}, std::int64_t{1}, true}},
        {"text for a boolean",
         {std::string("a"), std::string("n"), 1.0, std::int64_t{1}, std::string("yes")}},
    };
    auto realm = open();
    ASSERT_TRUE(realm);
    ASSERT_TRUE(realm->beginWrite());
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The schema-and-row form of add, so malformed rows can be passed.
        const auto refused = realm->add(Item::schema(), testCase.row, UpdatePolicy::all);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().domain, persistence::persistenceErrorDomain);
        EXPECT_EQ(refused.error().code, static_cast<int>(persistence::ErrorCode::invalidRow));
    }
    ASSERT_TRUE(realm->commitWrite());
    // Committing after the refusals leaves the table empty.
    EXPECT_TRUE(stored(*realm).empty());
}

TEST_F(RealmTest, RefusesAClassOutsideTheConfiguration) {
    persistence::Schema changedItem = Item::schema();
    // Drops the flag column, so the table name matches but the columns do not; classes are matched
    // on the whole schema, not just the name.
    changedItem.columns.pop_back();
    const persistence::Schema cases[] = {
        {"Other", {{"id", persistence::ColumnType::text}}, "id"},
        changedItem,
    };
    auto realm = open();
    ASSERT_TRUE(realm);
    for (const persistence::Schema& schema : cases) {
        SCOPED_TRACE(schema.table + " with " + std::to_string(schema.columns.size()) + " columns");
        const auto refused = realm->objects(schema);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, static_cast<int>(persistence::ErrorCode::unknownClass));
    }
    // Asking for an unknown class creates no table.
    EXPECT_EQ(sqlite3Output(file, "SELECT count(*) FROM sqlite_schema WHERE name = 'Other'"),
              "0\n");
}

TEST_F(RealmTest, OpeningInAMissingFolderReportsSQLitesReason) {
    auto configuration = this->configuration();
    // The parent folder does not exist, so SQLite cannot create the file.
    configuration.fileURL = testsupport::sandbox() / "no such folder" / "store.sqlite";
    auto realm = Realm::open(configuration);
    ASSERT_FALSE(realm);
    EXPECT_EQ(realm.error().domain, persistence::sqliteErrorDomain);
    EXPECT_NE(realm.error().description.find("unable to open database file"), std::string::npos)
        << realm.error().description;
}

TEST(Configuration, DefaultsToDefaultRealmInTheDocumentsFolder) {
    const auto configuration = persistence::Configuration::defaultConfiguration();
    EXPECT_EQ(configuration.fileURL, testsupport::sandbox() / "Documents" / "default.realm");
    // The default schema version is 0 and no object types are listed.
    EXPECT_EQ(configuration.schemaVersion, 0u);
    EXPECT_TRUE(configuration.objectTypes.empty());
}

} // namespace
