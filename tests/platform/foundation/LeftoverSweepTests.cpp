/*
 * Tests the sweep that runs the first time a process asks the sandbox for its caches or documents
 * folder. The sweep removes only old files lying directly in that folder whose names have the
 * exact temporary form. Each test points the sandbox at its own home through an environment
 * variable, lays out entries with set modification times, asks for the folder and waits for
 * background work to settle before checking. Other cases check that later asks do not sweep again,
 * that concurrent first asks run the sweep once on the background queue, and how isAbandoned
 * judges a folder by its own age and the ages of its direct children.
 */
#include "dispatch/Queue.h"
#include "foundation/LeftoverSweep.h"
#include "foundation/Sandbox.h"
#include "support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <vector>

namespace foundation {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ScopedEnv;

constexpr const char* temporaryName = ".%tmp-a1B2c3D4e5F6";

enum class Kind { file, folder };

// Sets the time the path was last modified to `age` ago. Nothing waits for files to grow old.
void makeAged(const fs::path& path, std::chrono::minutes age) {
    // Moves the modification time back by `age`.
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

// Creates missing parents first; a file gets a small body so it is not empty.
void make(const fs::path& path, Kind kind) {
    fs::create_directories(path.parent_path());
    if (kind == Kind::folder)
        fs::create_directories(path);
    else
        std::ofstream(path) << "left behind";
}

// Something lying in a folder when the process first asks for it.
struct Entry {
    const char* what;
    fs::path relative;
    Kind kind;
    std::chrono::minutes age;
    // Whether the entry must still exist after the sweep.
    bool kept;
};

// The age cut-off lies between 9 and 11 minutes: a 9-minute temporary stays and 11-minute ones go.
// Temporaries inside subfolders, and a folder named like a temporary, also stay.
const std::vector<Entry>& entries() {
    static const std::vector<Entry> all = {
        {"an old temporary", temporaryName, Kind::file, 11min, false},
        {"another old temporary", ".%tmp-ZZZZZZZZZZZZ", Kind::file, 60 * 24min, false},
        {"a young temporary", ".%tmp-Young0Young0", Kind::file, 9min, true},
        {"a short look-alike", ".%tmp-short", Kind::file, 11min, true},
        {"a look-alike with a prefix", std::string("x") + temporaryName, Kind::file, 11min, true},
        {"an escaped dot", "%2Etmp-a1B2c3D4e5F6", Kind::file, 11min, true},
        {"the favourites", "default.realm", Kind::file, 11min, true},
        {"the favourites' journal", "default.realm-journal", Kind::file, 11min, true},
        {"the favourites' log", "default.realm-wal", Kind::file, 11min, true},
        {"the favourites' shared memory", "default.realm-shm", Kind::file, 11min, true},
        {"a cached file of an escaped id", ".%25tmp-a1B2c3D4e5F6giphy.mp4", Kind::file, 11min,
         true},
        {"a saved MP4", "xT9IgDEI1iZ8xqCi.mp4", Kind::file, 11min, true},
        {"a saved MP4 of an escaped id", ".%25tmp-a1B2c3D4e5F6.mp4", Kind::file, 11min, true},
        {"the Live Photo working folder", "com.varnelo.LivePhoto", Kind::folder, 11min, true},
        {"a temporary in the Live Photo working folder",
         fs::path("com.varnelo.LivePhoto") / temporaryName, Kind::file, 11min, true},
        {"a temporary in a subfolder", fs::path("Downloads") / temporaryName, Kind::file, 11min,
         true},
        {"a folder named like a temporary", ".%tmp-Folder0Fold0", Kind::folder, 11min, true},
    };
    return all;
}

class LeftoverSweepTest : public ::testing::Test {
protected:
    // A sandbox of its own, so each case is the process's first use of its folders.
    fs::path home = testsupport::caseFolder() / "home";
    // The sandbox resolves its folders under this home through the environment variable.
    ScopedEnv homeEnv{"VARNELO_HOME", home.string()};
};

TEST_F(LeftoverSweepTest, FirstUseOfCachesAndDocumentsRemovesOnlyAbandonedTemporaries) {
    struct Folder {
        const char* name;
        fs::path relative;
        fs::path (*ask)();
    };
    const std::vector<Folder> folders = {
        {"caches", fs::path("Library") / "Caches", &Sandbox::cachesDirectory},
        {"documents", "Documents", &Sandbox::documentsDirectory},
    };
    for (const auto& folder : folders) {
        for (const auto& entry : entries())
            make(home / folder.relative / entry.relative, entry.kind);
        // Ages last: making an entry freshens the folder it lies in.
        for (const auto& entry : entries())
            makeAged(home / folder.relative / entry.relative, entry.age);
    }
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder.name);
        // Asking returns the folder under the home and starts the sweep; waitUntilSettled waits
        // for that background work before the entries are checked.
        EXPECT_EQ(folder.ask(), home / folder.relative);
        ASSERT_TRUE(testsupport::waitUntilSettled());
        for (const auto& entry : entries()) {
            SCOPED_TRACE(entry.what);
            EXPECT_EQ(fs::exists(home / folder.relative / entry.relative), entry.kept);
        }
    }
}

// The first ask sweeps a still-empty folder. An old temporary planted afterwards must survive the
// second ask.
TEST_F(LeftoverSweepTest, SweepsAFolderOnlyOnItsFirstUse) {
    const fs::path documents = Sandbox::documentsDirectory();
    ASSERT_TRUE(testsupport::waitUntilSettled());
    make(documents / temporaryName, Kind::file);
    makeAged(documents / temporaryName, 11min);

    EXPECT_EQ(Sandbox::documentsDirectory(), documents);
    ASSERT_TRUE(testsupport::waitUntilSettled());
    EXPECT_TRUE(fs::exists(documents / temporaryName));
}

// Nine callers, eight threads plus this one, ask for the same folder at once. The sweep body must
// run exactly once, off the main thread, on the global background queue.
TEST_F(LeftoverSweepTest, RunsOnceInTheBackgroundHoweverManyThreadsAskFirst) {
    const fs::path folder = home / "shared";
    std::atomic<int> runs{0};
    std::atomic<bool> ranOnTheBackgroundQueue{false};
    const auto ask = [&] {
        sweepOnFirstUse(folder, [&] {
            ++runs;
            ranOnTheBackgroundQueue =
                !dispatch::isMainThread() &&
                dispatch::Queue::global(dispatch::QualityOfService::background).isCurrent();
        });
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back(ask);
    ask();
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE(testsupport::waitUntilSettled());
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(ranOnTheBackgroundQueue);
}

// A folder counts as abandoned only when both its own modification time and that of every entry
// directly in it are past the cut-off. A path that does not exist is never abandoned.
TEST_F(LeftoverSweepTest, AFolderIsAbandonedOnlyWhenNothingDirectlyInItChanged) {
    struct Case {
        const char* what;
        std::chrono::minutes folderAge;
        std::optional<std::chrono::minutes> fileAge;
        bool abandoned;
    };
    const std::vector<Case> cases = {
        {"an old empty folder", 11min, std::nullopt, true},
        {"an old folder of old files", 11min, 11min, true},
        {"an old folder with a file still being written", 11min, 1min, false},
        {"a young folder", 9min, 11min, false},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own numbered folder, so no case sees another's files.
        const fs::path folder = home / std::to_string(++number);
        fs::create_directories(folder);
        if (c.fileAge) {
            make(folder / "Video.mp4", Kind::file);
            makeAged(folder / "Video.mp4", *c.fileAge);
        }
        // The folder is aged after its file is made, because making the file freshens the folder.
        makeAged(folder, c.folderAge);
        EXPECT_EQ(isAbandoned(folder), c.abandoned);
    }
    EXPECT_FALSE(isAbandoned(home / "missing"));
}

} // namespace
} // namespace foundation
