/*
 * Tests sweepLibraryOnFirstUse on a library folder of each case's own. Asset folders are built
 * under Assets, optionally listed in the index, and their timestamps set back so nothing waits.
 * The sweep must remove unlisted folders whose folder and movie are both 11 minutes old, and
 * 11-minute .%tmp- files. It must keep 9-minute ones, listed folders and plain files. It must keep
 * everything when the index is damaged or set to another user_version.
 */
#include "photos/LibraryIndex.h"
#include "photos/LibrarySweep.h"
#include "platform/imageio/MediaFixtures.h"
#include "support/TestSupport.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace photos {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

enum class Listing { listed, unlisted };

// Sets the time the path was last modified to `age` ago. Nothing waits for files to grow old.
void makeAged(const fs::path& path, std::chrono::minutes age) {
    // Sets the time back from the present, not from the file's current time.
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

void makeFile(const fs::path& path, std::chrono::minutes age) {
    std::ofstream(path) << "left behind";
    makeAged(path, age);
}

std::string identifierOf(const std::string& uuid) {
    // One string serves as both the asset's and its resource's identifier, derived from the folder
    // name.
    return uuid + "/L0/001";
}

// A library in a folder of its own, so each case is the process's first use of it.
class LibrarySweepTest : public ::testing::Test {
protected:
    // An asset's folder holding its movie, as an import writes it, listed in the index or not.
    fs::path addAssetFolder(const std::string& uuid, Listing listing) {
        const fs::path folder = library / "Assets" / uuid;
        fs::create_directories(folder);
        // The case with a 1-minute movie in an 11-minute folder shows the sweep checks this file's
        // age as well as the folder's.
        std::ofstream(folder / "Video.mp4") << "movie";
        if (listing == Listing::listed)
            list(uuid);
        return folder;
    }

    void list(const std::string& uuid) {
        auto index = LibraryIndex::open(library);
        ASSERT_TRUE(index.hasValue()) << index.error().description;
        const Asset asset{
            identifierOf(uuid),
            MediaType::video,
            64,
            48,
            {{AssetResourceType::video, "clip.mp4", identifierOf(uuid),
              library / "Assets" / uuid / "Video.mp4"}},
        };
        ASSERT_TRUE(index->add({asset}).ok());
    }

    void sweep() {
        sweepLibraryOnFirstUse(library);
        // The sweep may finish in the background, so waiting lets the checks below see its result.
        ASSERT_TRUE(testsupport::waitUntilSettled());
    }

    fs::path library = testsupport::caseFolder() / "Library";
};

TEST_F(LibrarySweepTest, RemovesOldAssetFoldersTheIndexDoesNotListAndOldTemporaries) {
    struct Case {
        const char* what;
        const char* uuid;
        Listing listing;
        std::chrono::minutes folderAge;
        std::chrono::minutes movieAge;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"an old unlisted folder", "0A1B2C3D-0000-4000-8000-000000000001", Listing::unlisted, 11min,
         11min, false},
        {"an old listed folder", "0A1B2C3D-0000-4000-8000-000000000002", Listing::listed, 11min,
         11min, true},
        {"a young unlisted folder", "0A1B2C3D-0000-4000-8000-000000000003", Listing::unlisted, 9min,
         9min, true},
        {"an unlisted folder whose movie is still being copied",
         "0A1B2C3D-0000-4000-8000-000000000004", Listing::unlisted, 11min, 1min, true},
    };
    for (const auto& c : cases) {
        const fs::path folder = addAssetFolder(c.uuid, c.listing);
        makeAged(folder / "Video.mp4", c.movieAge);
        makeAged(folder, c.folderAge);
    }
    // Old and young temporaries sit at the library's top level. notes.txt is an 11-minute-old file
    // directly in Assets, and it must survive because it is not a folder.
    makeFile(library / ".%tmp-Old0Old0Old0", 11min);
    makeFile(library / ".%tmp-Young0Young0", 9min);
    makeFile(library / "Assets" / "notes.txt", 11min);

    sweep();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fs::exists(library / "Assets" / c.uuid), c.kept);
    }
    EXPECT_FALSE(fs::exists(library / ".%tmp-Old0Old0Old0"));
    EXPECT_TRUE(fs::exists(library / ".%tmp-Young0Young0"));
    EXPECT_TRUE(fs::exists(library / "Assets" / "notes.txt")) << "only folders are assets";
    // The sweep must leave the index itself in place.
    EXPECT_TRUE(fs::exists(library / "index.sqlite"));
}

TEST_F(LibrarySweepTest, KeepsEveryAssetFolderWhenTheIndexCannotBeOpened) {
    struct Case {
        const char* what;
        // Ruins the index file after the listed folder has been recorded in it.
        std::function<void(const fs::path& index)> spoil;
    };
    const std::vector<Case> cases = {
        {"a damaged index",
         [](const fs::path& index) {
             // 4096 filler bytes followed by text, so the file does not begin with a database
             // header.
             std::ofstream(index) << std::string(4096, 'x') << "not a database";
         }},
        {"an index of a newer program",
         [](const fs::path& index) {
             testsupport::commandOutput("sqlite3 '" + index.string() +
                                        "' 'PRAGMA user_version = 2'");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library = testsupport::caseFolder() / "Library";
        const std::string uuid = "0A1B2C3D-0000-4000-8000-000000000005";
        const fs::path folder = addAssetFolder(uuid, Listing::listed);
        addAssetFolder("0A1B2C3D-0000-4000-8000-000000000006", Listing::unlisted);
        c.spoil(library / "index.sqlite");
        // Kept so the sweep can be shown to leave the spoiled index exactly as it was, byte for
        // byte.
        const std::string spoiled = testsupport::readBytes(library / "index.sqlite");
        // Ages both folders and their movies to the 11 minutes that removes an unlisted folder in
        // the first test. Only the unreadable index can then keep the unlisted one.
        for (const auto& entry : fs::directory_iterator(library / "Assets")) {
            makeAged(entry.path() / "Video.mp4", 11min);
            makeAged(entry.path(), 11min);
        }

        sweep();
        EXPECT_TRUE(fs::exists(folder));
        EXPECT_TRUE(fs::exists(library / "Assets" / "0A1B2C3D-0000-4000-8000-000000000006"));
        EXPECT_EQ(testsupport::readBytes(library / "index.sqlite"), spoiled);
    }
}

} // namespace
} // namespace photos
