/*
 * Tests Asset::fetchAssets against three photos the fixture adds in one change. Results come back
 * once each, in library order. Unknown or odd identifiers match nothing, a limit caps the count,
 * VARNELO_PHOTOS_ACCESS gates results, and an earlier result is unaffected by later additions. A
 * further test spawns three copies of this binary, each adding eight photos to the same library
 * folder while this process adds eight, then checks the index with sqlite3.
 */
#include "photos/Asset.h"
#include "photos/AssetChangeRequest.h"
#include "photos/PhotoLibrary.h"
#include "platform/imageio/MediaFixtures.h"
#include "platform/photos/LibraryFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

using photos::Asset;
using photos::AssetChangeRequest;
using photos::PhotoLibrary;
using testsupport::readBytes;

extern char** environ;

namespace {

std::vector<std::string> identifiersOf(const photos::FetchResult& assets) {
    std::vector<std::string> identifiers;
    for (const auto& asset : assets)
        identifiers.push_back(asset.localIdentifier);
    return identifiers;
}

// Three photos added in one change, so their library order is the order made here.
class AssetFetch : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string png = readBytes(testsupport::pngPhoto());
        const auto outcome = testsupport::performChange([&] {
            // Pointers to the three members let one loop fill them in creation order, which the
            // ordering cases depend on.
            for (auto* identifier : {&first, &second, &third})
                *identifier = AssetChangeRequest::creationRequestForAsset(png)
                                  ->placeholderForCreatedAsset()
                                  .localIdentifier;
        });
        ASSERT_TRUE(outcome.success);
    }

    std::string first, second, third;
};

} // namespace

TEST_F(AssetFetch, FindsEachAssetOnceInTheLibrarysOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> asked;
        std::vector<std::string> found;
        // Cases that leave the limit at 0 expect every match, so 0 imposes no cap.
        int limit = 0;
    };
    const Case cases[] = {
        {"one", {second}, {second}},
        {"reversed", {third, first}, {first, third}},
        {"repeated", {second, first, second, first}, {first, second}},
        {"unknown skipped", {"nothing/L0/001", third}, {third}},
        {"none", {}, {}},
        {"empty identifier", {""}, {}},
        {"quote in the identifier", {"' OR 1=1 --"}, {}},
        {"path in the identifier", {"../../index.sqlite"}, {}},
        {"limited", {third, second, first}, {first, second}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(identifiersOf(Asset::fetchAssets(c.asked, {c.limit})), c.found);
    }
}

TEST_F(AssetFetch, FindsNothingWithoutAccess) {
    for (const char* access : {"denied", "restricted"}) {
        SCOPED_TRACE(access);
        testsupport::ScopedEnv denied("VARNELO_PHOTOS_ACCESS", access);
        EXPECT_TRUE(Asset::fetchAssets({first, second}).empty());
    }
    // Limited access still returns assets, unlike denied and restricted.
    testsupport::ScopedEnv limited("VARNELO_PHOTOS_ACCESS", "limited");
    EXPECT_EQ(Asset::fetchAssets({first}).size(), 1u);
}

TEST_F(AssetFetch, GivesASnapshotThatLaterChangesLeaveAlone) {
    const auto before = Asset::fetchAssets({first});
    ASSERT_EQ(before.size(), 1u);
    // Adds a different photo after the fetch. A fresh fetch of first must then compare equal to
    // the earlier result.
    ASSERT_FALSE(testsupport::addPhoto(readBytes(testsupport::gifAnimation())).empty());
    EXPECT_EQ(Asset::fetchAssets({first}), before);
}

// Run as a separate process by SharesTheLibraryWithOtherProcesses: adds photos one change at a
// time to the library the parent names.
TEST(PhotoLibraryChild, DISABLED_AddsPhotosToASharedLibrary) {
    // Both variables come from the parent through the inherited environment. Run on its own, the
    // test finds them absent and skips.
    const char* library = std::getenv("VARNELO_TEST_SHARED_LIBRARY");
    const char* photo = std::getenv("VARNELO_TEST_PHOTO");
    if (!library || !photo)
        GTEST_SKIP() << "run by SharesTheLibraryWithOtherProcesses";
    // Points this child process at the parent's library folder.
    testsupport::ScopedEnv folder("VARNELO_PHOTO_LIBRARY", library);
    const std::string png = readBytes(photo);
    for (int i = 0; i < 8; ++i)
        ASSERT_FALSE(testsupport::addPhoto(png).empty());
}

TEST(PhotoLibraryProcesses, SharesTheLibraryWithOtherProcesses) {
    const std::string png = readBytes(testsupport::pngPhoto());
    testsupport::ScopedEnv library("VARNELO_TEST_SHARED_LIBRARY",
                                   PhotoLibrary::shared().folder().string());
    testsupport::ScopedEnv photo("VARNELO_TEST_PHOTO", testsupport::pngPhoto().string());
    const int before = testsupport::countInIndex();

    // Re-runs this binary filtered to the child test, with disabled tests allowed. Passing environ
    // hands the ScopedEnv values set above to each child.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=PhotoLibraryChild.DISABLED_AddsPhotosToASharedLibrary";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* arguments[] = {self.data(), filter.data(), disabled.data(), nullptr};
    std::vector<pid_t> children;
    for (int i = 0; i < 3; ++i) {
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, arguments, environ), 0);
        children.push_back(child);
    }
    // This process adds its own while the others do.
    std::vector<std::string> mine;
    for (int i = 0; i < 8; ++i)
        mine.push_back(testsupport::addPhoto(png));
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // Four processes (three children and this one) each add eight photos, so 32 new rows are
    // expected.
    EXPECT_EQ(testsupport::countInIndex(), before + 4 * 8);
    EXPECT_EQ(Asset::fetchAssets(mine).size(), 8u);
    // integrity_check prints ok. The LEFT JOIN counts resources with no matching asset row, and
    // that count must be 0.
    EXPECT_EQ(testsupport::commandOutput(
                  "sqlite3 '" + (PhotoLibrary::shared().folder() / "index.sqlite").string() +
                  "' 'PRAGMA integrity_check; SELECT count(*) FROM resources r LEFT JOIN assets "
                  "a ON a.position = r.asset WHERE a.position IS NULL'"),
              "ok\n0\n");
}
