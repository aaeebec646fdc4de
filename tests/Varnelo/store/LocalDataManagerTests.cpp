/*
 * Exercises LocalDataManager's static store of LocalGif favourites, kept in default.realm under
 * the documents directory. The cases cover the schema of a new file, save, lookup, overwrite and
 * delete, what other handles on the same file see, how saves and deletes interact with a caller's
 * open write transaction, the SQLite errors failures carry, the refusal of damaged or newer files,
 * and the refusal of any use off the main queue. The fixture closes the manager's handle and
 * deletes the file and its journal before each case, so every case starts from the manager's first
 * use.
 */
#include "Varnelo/store/LocalDataManager.h"
#include "Varnelo/store/LocalDataManagerError.h"
#include "Varnelo/store/LocalGif.h"
#include "dispatch/Queue.h"
#include "foundation/Console.h"
#include "foundation/Sandbox.h"
#include "persistence/Errors.h"
#include "platform/persistence/SqliteShell.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using testsupport::fileBytes;
using testsupport::sqlite3Output;
using varnelo::LocalDataManager;
using varnelo::LocalGif;

namespace {

// Each case meets the manager's first use with no file, whatever the cases before it left.
class LocalDataManagerTest : public ::testing::Test {
protected:
    void SetUp() override { startWithoutAFile(); }
    // Closes the handle the case opened, so nothing stays open on the file once the case ends.
    void TearDown() override { LocalDataManager::closeRealm(); }

    const std::filesystem::path file = foundation::Sandbox::documentsDirectory() / "default.realm";

    void startWithoutAFile() const {
        // Closing before removing makes the manager's next call open the file afresh instead of
        // keeping a handle to the removed one.
        LocalDataManager::closeRealm();
        std::filesystem::remove(file);
        // The journal goes too, so none is left beside the next new file.
        std::filesystem::remove(file.string() + "-journal");
    }

    // Every field except id and title is fixed, so equality between two favourites turns on those
    // two.
    static LocalGif favourite(std::string id, std::string title = "a title") {
        LocalGif result;
        result.id = std::move(id);
        result.title = std::move(title);
        result.type = "gif";
        result.score = 1.25;
        result.importDatetime = "2026-12-13T19:00:00.000Z";
        return result;
    }
    static std::vector<std::string> storedIds() {
        std::vector<std::string> ids;
        for (const LocalGif& stored : LocalDataManager::getObjects<LocalGif>())
            ids.push_back(stored.id);
        return ids;
    }
    static std::optional<LocalGif> lookUp(const std::string& id) {
        return LocalDataManager::getObject<LocalGif>(id);
    }
    static std::shared_ptr<persistence::Realm> handle() {
        auto realm = LocalDataManager::realm();
        EXPECT_TRUE(realm) << realm.error().description;
        // On failure the error description is recorded as a test failure and a null handle is
        // returned.
        return realm ? *realm : nullptr;
    }
    // A handle of its own on the same file, as another process would have.
    static std::shared_ptr<persistence::Realm> otherHandle() {
        // Opened with the manager's configuration but not through the manager, so it is a separate
        // handle on the same file.
        auto realm = persistence::Realm::open(LocalDataManager::configuration());
        EXPECT_TRUE(realm) << realm.error().description;
        return realm ? *realm : nullptr;
    }
    static std::vector<std::string> idsSeenBy(persistence::Realm& realm) {
        std::vector<std::string> ids;
        auto stored = realm.objects<LocalGif>();
        EXPECT_TRUE(stored);
        if (stored)
            for (const LocalGif& each : *stored)
                ids.push_back(each.id);
        return ids;
    }

    // What every refused file must lead to: no crash, no favourites, failed writes, one
    // console line naming the file, and the file as it was.
    void expectRunsWithoutFavourites() {
        // The bytes are taken before any call, to show at the end that the refused file is
        // unchanged.
        const std::string before = fileBytes(file);
        // Capturing starts after the snapshot, so only lines printed by the calls below are
        // counted.
        foundation::Console::Capture console;

        EXPECT_TRUE(LocalDataManager::getObjects<LocalGif>().empty());
        EXPECT_FALSE(lookUp("a").has_value());
        EXPECT_FALSE(LocalDataManager::save(std::vector{favourite("a")}, true));
        EXPECT_FALSE(LocalDataManager::deleteObjects(std::vector{favourite("a")}));
        EXPECT_FALSE(LocalDataManager::realm());

        const auto lines = console.lines();
        // Exactly two lines for five failing calls: one naming the refused file, and the delete's
        // own failure line; the other failures print nothing more.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
        EXPECT_EQ(lines[1], "Failed to delete object 😧");
        EXPECT_EQ(fileBytes(file), before);
    }
};

// The first calls create the file, so it can be inspected with the sqlite3 shell right after.
TEST_F(LocalDataManagerTest, ANewFileHasTheSchemaAtVersionTen) {
    EXPECT_TRUE(LocalDataManager::getObjects<LocalGif>().empty());
    EXPECT_FALSE(lookUp("nothing").has_value());

    // The shell's output ends with a newline, hence the "\n" in each expected text.
    EXPECT_EQ(sqlite3Output(file, "PRAGMA user_version"), "10\n");
    // Columns come in declared order; id is the only one with pk 1, making it the primary key.
    EXPECT_EQ(sqlite3Output(file, "SELECT name, type, pk FROM pragma_table_info('LocalGif')"),
              "id|TEXT|1\ntype|TEXT|0\nurl|TEXT|0\nuserID|TEXT|0\nsource|TEXT|0\n"
              "rating|TEXT|0\ntitle|TEXT|0\nscore|REAL|0\nwidth|TEXT|0\nmp4|TEXT|0\n"
              "mp4FixedWidth|TEXT|0\nmp4Size|TEXT|0\nheight|TEXT|0\ncollectionHeight|TEXT|0\n"
              "importDatetime|TEXT|0\nsynched|BOOLEAN|0\n");
}

TEST_F(LocalDataManagerTest, SavesFindsOverwritesAndDeletes) {
    const LocalGif first = favourite("a", "first");
    EXPECT_TRUE(LocalDataManager::save(std::vector{first}, true));
    EXPECT_EQ(lookUp("a"), first);

    const LocalGif replacement = favourite("a", "replaced");
    // Saving with update on under an id already stored replaces that record instead of adding a
    // second one.
    EXPECT_TRUE(LocalDataManager::save(std::vector{replacement}, true));
    EXPECT_EQ(LocalDataManager::getObjects<LocalGif>(), std::vector{replacement});

    EXPECT_TRUE(LocalDataManager::deleteObjects(std::vector{replacement}));
    EXPECT_FALSE(lookUp("a").has_value());
    EXPECT_TRUE(LocalDataManager::getObjects<LocalGif>().empty());
    // The row is gone from the file itself, not just from what the manager returns.
    EXPECT_EQ(sqlite3Output(file, "SELECT count(*) FROM LocalGif"), "0\n");
}

TEST_F(LocalDataManagerTest, SavedFavouritesAreInTheFileForANewHandle) {
    LocalGif stored = favourite("a", "kept");
    // synched is set to a non-default value so the boolean's round trip shows; SQLite holds it as
    // 1.
    stored.synched = true;
    ASSERT_TRUE(LocalDataManager::save(std::vector{stored}, true));

    auto other = otherHandle();
    ASSERT_TRUE(other);
    auto found = other->object<LocalGif>(std::string("a"));
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, stored);
    EXPECT_EQ(sqlite3Output(file, "SELECT id, title, score, synched FROM LocalGif"),
              "a|kept|1.25|1\n");
}

TEST_F(LocalDataManagerTest, FindsFavouritesAnEarlierRunStored) {
    {
        auto earlier = otherHandle();
        ASSERT_TRUE(earlier);
        ASSERT_TRUE(earlier->beginWrite());
        ASSERT_TRUE(earlier->add(favourite("earlier"), persistence::UpdatePolicy::all));
        // The earlier handle goes out of scope before the manager's first use, as a previous run
        // would have left the file.
        ASSERT_TRUE(earlier->commitWrite());
    }
    EXPECT_EQ(storedIds(), std::vector<std::string>{"earlier"});
}

TEST_F(LocalDataManagerTest, SeesWhatAnotherHandleCommitted) {
    ASSERT_TRUE(LocalDataManager::save(std::vector{favourite("mine")}, true));
    auto other = otherHandle();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->beginWrite());
    ASSERT_TRUE(other->add(favourite("theirs"), persistence::UpdatePolicy::all));
    ASSERT_TRUE(other->commitWrite());

    // The manager's handle was open before the other handle committed, and it still lists both
    // ids.
    EXPECT_EQ(storedIds(), (std::vector<std::string>{"mine", "theirs"}));
    EXPECT_TRUE(lookUp("theirs").has_value());
}

TEST_F(LocalDataManagerTest, ListsFavouritesInStorageOrder) {
    for (const char* id : {"c", "a", "b"})
        ASSERT_TRUE(LocalDataManager::save(std::vector{favourite(id)}, true));
    ASSERT_TRUE(LocalDataManager::save(std::vector{favourite("a", "again")}, true));
    // Overwriting "a" keeps its place in storage order rather than moving it to the end.
    EXPECT_EQ(storedIds(), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(lookUp("a")->title, "again");
}

TEST_F(LocalDataManagerTest, SavingAStoredKeyWithoutUpdateFailsAndLeavesNoTransaction) {
    ASSERT_TRUE(LocalDataManager::save(std::vector{favourite("a", "old")}, true));
    // The batch fails as a whole: the new "b" is not stored either, and no transaction is left
    // open.
    EXPECT_FALSE(LocalDataManager::save(std::vector{favourite("b"), favourite("a", "new")}, false));

    EXPECT_FALSE(handle()->isInWriteTransaction());
    EXPECT_EQ(storedIds(), std::vector<std::string>{"a"});
    EXPECT_EQ(lookUp("a")->title, "old");
    // Once the conflict is gone, "b" alone saves without update.
    EXPECT_TRUE(LocalDataManager::save(std::vector{favourite("b")}, false));
    EXPECT_EQ(storedIds(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(LocalDataManagerTest, SaveJoinsTheCallersTransaction) {
    auto realm = handle();
    ASSERT_TRUE(realm);
    auto other = otherHandle();
    ASSERT_TRUE(other);

    ASSERT_TRUE(realm->beginWrite());
    EXPECT_TRUE(LocalDataManager::save(std::vector{favourite("a")}, true));
    EXPECT_TRUE(realm->isInWriteTransaction());
    // A save inside the caller's transaction does not commit it: the other handle sees nothing
    // until the caller commits.
    EXPECT_TRUE(idsSeenBy(*other).empty());
    ASSERT_TRUE(realm->commitWrite());
    EXPECT_EQ(idsSeenBy(*other), std::vector<std::string>{"a"});

    ASSERT_TRUE(realm->beginWrite());
    EXPECT_TRUE(LocalDataManager::save(std::vector{favourite("b")}, true));
    // Cancelling the caller's transaction discards the save made inside it.
    realm->cancelWrite();
    EXPECT_EQ(storedIds(), std::vector<std::string>{"a"});
}

TEST_F(LocalDataManagerTest, AFailedSaveKeepsTheCallersTransactionOpen) {
    ASSERT_TRUE(LocalDataManager::save(std::vector{favourite("a")}, true));
    auto realm = handle();
    ASSERT_TRUE(realm);
    ASSERT_TRUE(realm->beginWrite());
    // The duplicate fails, yet the caller's transaction stays open, and the later save commits
    // together with it.
    EXPECT_FALSE(LocalDataManager::save(std::vector{favourite("a", "duplicate")}, false));
    EXPECT_TRUE(realm->isInWriteTransaction());
    EXPECT_TRUE(LocalDataManager::save(std::vector{favourite("b")}, true));
    ASSERT_TRUE(realm->commitWrite());
    EXPECT_EQ(storedIds(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(LocalDataManagerTest, DeleteInsideTheCallersTransactionFailsAndLeavesIt) {
    ASSERT_TRUE(LocalDataManager::save(std::vector{favourite("a")}, true));
    auto realm = handle();
    ASSERT_TRUE(realm);
    ASSERT_TRUE(realm->beginWrite());
    ASSERT_TRUE(realm->add(favourite("b"), persistence::UpdatePolicy::all));

    foundation::Console::Capture console;
    // The delete refuses to run inside the caller's transaction and prints one line, while the
    // pending add of "b" survives and commits.
    EXPECT_FALSE(LocalDataManager::deleteObjects(std::vector{favourite("a")}));
    EXPECT_EQ(console.lines(), std::vector<std::string>{"Failed to delete object 😧"});
    EXPECT_TRUE(realm->isInWriteTransaction());
    ASSERT_TRUE(realm->commitWrite());
    EXPECT_EQ(storedIds(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(LocalDataManagerTest, AFailedWriteSaysWhyInSQLitesOwnWords) {
    const struct {
        const char* failure;
        std::function<foundation::Status()> write;
        const char* sqliteText;
    } cases[] = {
        {"a stored key saved without update",
         [] {
             EXPECT_TRUE(LocalDataManager::save(std::vector{favourite("a")}, true));
             return LocalDataManager::save(std::vector{favourite("a", "again")}, false);
         },
         "UNIQUE constraint failed: LocalGif.id"},
        {"a delete inside the caller's transaction",
         [] {
             EXPECT_TRUE(LocalDataManager::save(std::vector{favourite("a")}, true));
             auto realm = handle();
             EXPECT_TRUE(realm->beginWrite());
             auto deleted = LocalDataManager::deleteObjects(std::vector{favourite("a")});
             // Cancels so that no open transaction is carried into the next case.
             realm->cancelWrite();
             return deleted;
         },
         "cannot start a transaction within a transaction"},
        {"a damaged file",
         [this] {
             // No file exists after startWithoutAFile, so this writes one of 4096 bytes that
             // SQLite rejects, as the expected text shows.
             std::ofstream(file, std::ios::binary) << std::string(4096, '\x13');
             return LocalDataManager::save(std::vector{favourite("a")}, true);
         },
         "file is not a database"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.failure);
        // Each case starts without a file and with the handle closed, so what an earlier case
        // stored cannot reach it.
        startWithoutAFile();
        // Swallows whatever the failures print; only the returned status is checked.
        foundation::Console::Capture quiet;
        const foundation::Status status = each.write();
        ASSERT_FALSE(status.ok());
        // Every failure carries SQLite's error domain and SQLite's own message.
        EXPECT_EQ(status.error().domain, persistence::sqliteErrorDomain);
        EXPECT_NE(status.error().description.find(each.sqliteText), std::string::npos)
            << status.error().description;
    }
}

TEST_F(LocalDataManagerTest, AFavouriteWithAnEmptyIdIsNeverStored) {
    EXPECT_FALSE(LocalDataManager::save(std::vector{favourite("")}, true));
    // An empty id fails the save even beside a valid favourite, and nothing from the batch is
    // stored.
    EXPECT_FALSE(LocalDataManager::save(std::vector{favourite("a"), favourite("")}, true));
    EXPECT_TRUE(LocalDataManager::getObjects<LocalGif>().empty());
    EXPECT_FALSE(lookUp("").has_value());
    EXPECT_FALSE(handle()->isInWriteTransaction());
    EXPECT_EQ(sqlite3Output(file, "SELECT count(*) FROM LocalGif"), "0\n");
}

TEST_F(LocalDataManagerTest, ADamagedFileIsLeftAloneAndTheAppRunsWithoutFavourites) {
    std::ofstream(file, std::ios::binary) << std::string(4096, '\x13') << "not a database";
    expectRunsWithoutFavourites();
}

TEST_F(LocalDataManagerTest, ANewerSchemaFileIsLeftAloneAndTheAppRunsWithoutFavourites) {
    // Builds a file whose user_version 11 is above the new file's 10, with a row the manager must
    // not touch.
    sqlite3Output(file, "CREATE TABLE LocalGif (id TEXT PRIMARY KEY, future TEXT); "
                        "INSERT INTO LocalGif VALUES ('a', 'x'); PRAGMA user_version = 11;");
    expectRunsWithoutFavourites();
}

TEST_F(LocalDataManagerTest, FirstUseOffTheMainQueueIsRefusedWithoutSpoilingTheStore) {
    bool refused = false;
    bool wroteNothing = false;
    // The global queue runs the block off the main thread, and the first opening is refused there
    // with the wrongQueue error.
    dispatch::Queue::global().sync([&] {
        auto realm = LocalDataManager::realm();
        refused = !realm &&
                  realm.error() == varnelo::makeError(varnelo::LocalDataManagerError::wrongQueue);
        wroteNothing = !LocalDataManager::save(std::vector{favourite("a")}, true) &&
                       LocalDataManager::getObjects<LocalGif>().empty() && !lookUp("a");
    });
    EXPECT_TRUE(refused);
    EXPECT_TRUE(wroteNothing);
    // The refused opening creates no file.
    EXPECT_FALSE(std::filesystem::exists(file));

    // Back on the main queue the first use succeeds, so the earlier refusal did not leave the
    // store unusable.
    EXPECT_TRUE(LocalDataManager::save(std::vector{favourite("a")}, true));
    EXPECT_EQ(storedIds(), std::vector<std::string>{"a"});
}

TEST_F(LocalDataManagerTest, UseOffTheMainQueueAfterOpeningIsRefusedToo) {
    ASSERT_TRUE(LocalDataManager::save(std::vector{favourite("a")}, true));
    bool refused = false;
    dispatch::Queue::global().sync([&] {
        // Even with the file already open on the main queue, each call is refused off it, and "b"
        // is never stored.
        refused = !LocalDataManager::realm() && LocalDataManager::getObjects<LocalGif>().empty() &&
                  !LocalDataManager::save(std::vector{favourite("b")}, true);
    });
    EXPECT_TRUE(refused);
    EXPECT_EQ(storedIds(), std::vector<std::string>{"a"});
}

TEST_F(LocalDataManagerTest, EachUseOffTheMainQueuePrintsOneLine) {
    ASSERT_TRUE(LocalDataManager::save(std::vector{favourite("a")}, true));
    const std::string refusal = LocalDataManager::offMainQueueLine;
    const struct {
        const char* use;
        std::function<void()> run;
        std::vector<std::string> lines;
    } cases[] = {
        {"realm", [] { (void)LocalDataManager::realm(); }, {refusal}},
        {"getObjects", [] { (void)LocalDataManager::getObjects<LocalGif>(); }, {refusal}},
        {"getObject", [] { (void)lookUp("a"); }, {refusal}},
        {"save",
         [] { (void)LocalDataManager::save(std::vector{favourite("b")}, true); },
         {refusal}},
        {"deleteObjects",
         [] { (void)LocalDataManager::deleteObjects(std::vector{favourite("a")}); },
         {refusal, "Failed to delete object 😧"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.use);
        foundation::Console::Capture console;
        dispatch::Queue::global().sync(each.run);
        dispatch::Queue::global().sync(each.run);
        // Each use runs twice, and the expected lines are doubled, so every refused call prints,
        // not just the first; deleteObjects adds its own failure line after the refusal.
        auto twice = each.lines;
        twice.insert(twice.end(), each.lines.begin(), each.lines.end());
        EXPECT_EQ(console.lines(), twice);
    }

    // The main queue stays silent.
    foundation::Console::Capture console;
    // The same lookup on the main queue prints nothing.
    EXPECT_EQ(storedIds(), std::vector<std::string>{"a"});
    EXPECT_TRUE(console.lines().empty());
}

} // namespace
