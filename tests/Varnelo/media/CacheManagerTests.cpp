/*
 * Tests the cache manager, which maps a prefix and a remote address to a file in the Caches
 * folder. It answers a lookup at once from disk or after downloading from a local HTTP server.
 * SetUp empties the Caches folder, sets timeouts no case should reach, and registers routes that
 * serve a real movie or fail a download in some way. The load helper calls loadFile from the main
 * thread and pumps the main loop, recording whether the answer came before loadFile returned and
 * on which thread. Cases cover file naming, hits without the network, one download per miss,
 * separate managers, hostile ids, concurrent misses and failed downloads.
 */
#include "Varnelo/media/CacheManager.h"
#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "foundation/Console.h"
#include "foundation/FileIO.h"
#include "foundation/Sandbox.h"
#include "net/ReadLimit.h"
#include "net/Timeouts.h"
#include "platform/foundation/CachesFolderCases.h"
#include "platform/imageio/MediaFixtures.h"
#include "platform/media/MediaTestSupport.h"
#include "platform/net/LocalServer.h"
#include "support/TestSupport.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using varnelo::CacheManager;
using FileResult = varnelo::Result<foundation::Url>;
namespace fs = std::filesystem;
namespace mainloop = dispatch::mainloop;

namespace {

// A real movie: the cache keeps only what the player finds a video in. Its file goes once read,
// since cases look at every file in the sandbox.
const std::string& mediaBytes() {
    // Built once per program: the movie is generated, read into memory and its file deleted.
    static const std::string bytes = [] {
        const auto movie = mediatest::makeTestPattern("clip.mp4");
        std::string read = testsupport::readBytes(movie);
        fs::remove(movie);
        return read;
    }();
    return bytes;
}

// Lists every file and folder below folder, at any depth, in the order the iterator yields them.
std::vector<fs::path> entriesOf(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries.push_back(entry);
    return entries;
}

// One lookup as a caller sees it: the answer and where and when it came.
struct Lookup {
    // Stays empty until the completion runs, which is how load knows when to stop pumping.
    std::optional<FileResult> result;
    bool answeredBeforeReturn = false;
    bool answeredOnMain = false;
};

class CacheManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manager keeps one Caches folder for the whole program; each case starts it empty.
        for (const auto& entry : fs::directory_iterator(caches()))
            fs::remove_all(entry);
        // Limits no case should reach, even with a loaded machine's slow large transfers.
        net::setDefaultTimeouts({.connectSeconds = 60, .stallSeconds = 60, .lowSpeedSeconds = 60});
        // Every route is registered before local.start(). The media route counts its hits, so
        // tests can prove that a hit never downloads again.
        auto& server = local.server();
        server.Get(R"(/media/.*)", [this, &movie = mediaBytes()](const httplib::Request&,
                                                                 httplib::Response& response) {
            ++mediaRequests;
            response.set_content(movie, "video/mp4");
        });
        server.Get("/missing/giphy.mp4", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("not here", "text/plain");
        });
        server.Get("/broken/giphy.mp4", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content("failed", "text/plain");
        });
        // Status 200 with no body: a success that still leaves nothing to keep.
        server.Get("/empty/giphy.mp4", [](const httplib::Request&, httplib::Response& response) {
            response.status = 200;
        });
        server.Get("/to-file/giphy.mp4", [](const httplib::Request&, httplib::Response& response) {
            // Redirects the download to a local file.
            response.set_redirect("file:///etc/hostname");
        });
        server.Get("/page/giphy.mp4", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<!DOCTYPE html><html><body>Moved</body></html>", "text/html");
        });
        // Announces more bytes than it sends, so the body ends short.
        local.serveTruncatedBody("/short/giphy.mp4", "video/mp4");
        // A movie the cache would keep, but for its length.
        const auto pastLimit = static_cast<size_t>(net::wholeBodyLimit) + 1;
        local.servePaddedBody("/announced-past-limit/giphy.mp4", mediaBytes(), pastLimit,
                              LocalServer::Length::announced);
        local.servePaddedBody("/unannounced-past-limit/giphy.mp4", mediaBytes(), pastLimit,
                              LocalServer::Length::unannounced);
        local.start();
    }

    [[nodiscard]] std::string address(const std::string& path) const {
        // Every served address carries a query, which the file name drops, as the naming test
        // shows.
        return local.address(path) + "?cid=abc";
    }
    [[nodiscard]] static fs::path caches() { return foundation::Sandbox::cachesDirectory(); }

    // Looks up from the main thread and pumps the main queue until the answer arrives.
    Lookup load(const std::string& prefix, const std::string& remoteUrl,
                CacheManager& cache = CacheManager::shared()) {
        Lookup lookup;
        bool returned = false;
        // returned is still false if the completion runs inside loadFile, which tells a
        // synchronous answer from a later one.
        cache.loadFile(prefix, remoteUrl, [&](FileResult result) {
            lookup.answeredBeforeReturn = !returned;
            lookup.answeredOnMain = dispatch::isMainThread();
            lookup.result = std::move(result);
        });
        returned = true;
        // Pumps the main loop so a completion posted to the main queue can run. At the hang
        // ceiling it gives up and leaves result empty for the caller's assert.
        mainloop::runUntil([&] { return lookup.result.has_value(); }, testsupport::hangCeiling);
        return lookup;
    }

    LocalServer local;
    std::atomic<int> mediaRequests{0};
};

TEST_F(CacheManagerTest, NamesFilesAfterThePrefixAndTheAddressesFileName) {
    struct Case {
        std::string prefix;
        std::string address;
        std::optional<std::string> name;
    };
    // A name is the prefix, percent-encoded so it cannot add folders ('/' as %2F, '%' as %25, NUL
    // as %00), followed by the address's last path component. Query and fragment are dropped. Some
    // addresses give no file at all: those with no usable file name, a scheme other than http or
    // https, or a space that keeps them from parsing.
    const Case cases[] = {
        {"abc", "https://media.example/media/1/giphy.mp4?cid=1", "abcgiphy.mp4"},
        {"abc", "https://media.example/media/1/giphy.mp4?cid=2#x", "abcgiphy.mp4"},
        {"abc", "http://media.example/media/1/200w.mp4", "abc200w.mp4"},
        {"../../x", "https://media.example/a/giphy.mp4", "..%2F..%2Fxgiphy.mp4"},
        {"a/b", "https://media.example/a/giphy.mp4", "a%2Fbgiphy.mp4"},
        {"50%", "https://media.example/a/giphy.mp4", "50%25giphy.mp4"},
        {std::string("a\0b", 3), "https://media.example/a/giphy.mp4", "a%00bgiphy.mp4"},
        {".", "https://media.example/a/.", std::nullopt},
        {"abc", "https://media.example/", std::nullopt},
        {"abc", "https://media.example", std::nullopt},
        {"abc", "file:///tmp/giphy.mp4", std::nullopt},
        {"abc", "ftp://media.example/giphy.mp4", std::nullopt},
        {"abc", "https://media.example/a b.mp4", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix + " " + c.address);
        const auto file = CacheManager::shared().fileUrl(c.prefix, c.address);
        ASSERT_EQ(file.has_value(), c.name.has_value());
        if (!file)
            continue;
        EXPECT_TRUE(file->isFileUrl());
        EXPECT_EQ(fs::path(file->path()), caches() / *c.name);
    }
}

TEST_F(CacheManagerTest, NamesItemsWithoutAnIdByAHashOfTheWholeAddress) {
    auto& cache = CacheManager::shared();
    // An empty prefix gives a name that starts with 64 lowercase hex characters taken from the
    // whole address. The same address always maps to the same file, and a different path maps to
    // another.
    const auto first = cache.fileUrl("", "https://media.example/a/giphy.mp4?cid=1");
    const auto again = cache.fileUrl("", "https://media.example/a/giphy.mp4?cid=1");
    const auto other = cache.fileUrl("", "https://media.example/b/giphy.mp4?cid=1");
    ASSERT_TRUE(first && again && other);
    EXPECT_EQ(*first, *again);
    EXPECT_NE(*first, *other);

    const std::string name = fs::path(first->path()).filename().string();
    ASSERT_EQ(name.size(), 64 + std::string("giphy.mp4").size());
    EXPECT_EQ(name.substr(64), "giphy.mp4");
    // The first non-hex character sits at index 64, where the address's file name begins.
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), 64u);
    EXPECT_EQ(fs::path(first->path()).parent_path(), caches());
}

TEST_F(CacheManagerTest, AnswersAPresentFileAtOnceWithoutTheNetwork) {
    // Nothing listens there: any attempt to download would fail.
    const std::string nowhere =
        "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()) +
        "/media/giphy.mp4";
    const auto file = CacheManager::shared().fileUrl("present", nowhere);
    ASSERT_TRUE(file);
    // The file exists before the lookup, so loadFile can answer from it without reaching the
    // address where nothing listens.
    ASSERT_TRUE(foundation::writeAtomically(file->path(), "whatever is there"));

    const Lookup lookup = load("present", nowhere);
    ASSERT_TRUE(lookup.result);
    EXPECT_TRUE(lookup.answeredBeforeReturn);
    EXPECT_EQ(*lookup.result, FileResult::success(*file));
    // The contents are left as they were: the file's presence alone counts as a hit.
    EXPECT_EQ(foundation::readFile(file->path()).value(), "whatever is there");
}

TEST_F(CacheManagerTest, DownloadsAMissOnceAndServesItFromDiskAfterwards) {
    const std::string remote = address("/media/1/giphy.mp4");

    const Lookup miss = load("item1", remote);
    ASSERT_TRUE(miss.result);
    // A miss answers later, on the main thread, once the download is written. The repeated lookup
    // then answers inside loadFile, and the server saw only one request.
    EXPECT_FALSE(miss.answeredBeforeReturn);
    EXPECT_TRUE(miss.answeredOnMain);
    ASSERT_TRUE(miss.result->isSuccess());
    EXPECT_EQ(fs::path(miss.result->value().path()), caches() / "item1giphy.mp4");
    EXPECT_TRUE(foundation::readFile(miss.result->value().path()).value() == mediaBytes());

    const Lookup hit = load("item1", remote);
    ASSERT_TRUE(hit.result);
    EXPECT_TRUE(hit.answeredBeforeReturn);
    EXPECT_EQ(*hit.result, *miss.result);
    EXPECT_EQ(mediaRequests, 1);
}

TEST_F(CacheManagerTest, ANewManagerFindsWhatAnotherCachedWhereverTheCachesFolderLies) {
    const std::string remote = address("/media/1/giphy.mp4");
    // Each case places the Caches folder differently through the environment. Both fresh managers
    // must agree on where it lies.
    for (const auto& c : testsupport::cachesFolderCases()) {
        SCOPED_TRACE(c.name);
        const fs::path root = testsupport::caseFolder();
        testsupport::CachesFolderEnvironment env(c, root);

        CacheManager first;
        const Lookup miss = load("item1", remote, first);
        ASSERT_TRUE(miss.result && miss.result->isSuccess());
        EXPECT_EQ(fs::path(miss.result->value().path()), root / c.caches / "item1giphy.mp4");

        // A second manager keeps nothing in memory from the first, so this hit can only come from
        // the file on disk.
        CacheManager second;
        const Lookup hit = load("item1", remote, second);
        ASSERT_TRUE(hit.result);
        EXPECT_TRUE(hit.answeredBeforeReturn);
        EXPECT_EQ(*hit.result, *miss.result);
        // What the case cached goes with it, since other cases look at every file in the sandbox.
        ASSERT_TRUE(testsupport::waitUntilSettled());
        fs::remove_all(root);
    }
    // One download per folder case: each first manager misses once and each second manager hits.
    EXPECT_EQ(mediaRequests, static_cast<int>(testsupport::cachesFolderCases().size()));
}

TEST_F(CacheManagerTest, KeepsHostileIdsInsideTheCachesFolder) {
    // These prefixes would climb out, add folders or be empty. Each must still give a regular file
    // directly inside Caches.
    const std::string ids[] = {"../../x", "a/b", "..", ".", "/", "%2F", ""};
    const fs::path home = testsupport::sandbox();
    for (const auto& id : ids) {
        SCOPED_TRACE(id);
        const Lookup lookup = load(id, address("/media/giphy.mp4"));
        ASSERT_TRUE(lookup.result);
        ASSERT_TRUE(lookup.result->isSuccess());
        const fs::path file = lookup.result->value().path();
        EXPECT_EQ(file.parent_path(), caches());
        EXPECT_TRUE(fs::is_regular_file(file));
    }
    // Every download landed directly in Caches, each under its own name.
    for (const auto& entry : entriesOf(home)) {
        // Every entry other than Caches and its direct children must be a folder, so no file was
        // written anywhere else in the sandbox.
        if (entry == caches() || entry.parent_path() == caches())
            continue;
        EXPECT_TRUE(fs::is_directory(entry)) << entry;
    }
    // Seven ids leave seven entries, so no two ids shared a name.
    EXPECT_EQ(entriesOf(caches()).size(), std::size(ids));
}

TEST_F(CacheManagerTest, EightThreadsMissingOneFileLeaveOneWholeFile) {
    constexpr int lookupCount = 8;
    const std::string remote = address("/media/shared/giphy.mp4");
    const auto file = CacheManager::shared().fileUrl("shared", remote);
    ASSERT_TRUE(file);
    const std::string expected = mediaBytes();

    // A reader that watches the file from the moment it appears: it must always be whole.
    std::atomic<bool> watching{true};
    std::atomic<int> tornReads{0};
    // Spins, reading the file whenever it exists. Any read that differs from the full movie counts
    // as torn, which would mean a partly written file was visible.
    std::thread watcher([&] {
        while (watching) {
            if (!foundation::fileExists(file->path()))
                continue;
            const auto contents = foundation::readFile(file->path());
            if (contents && *contents != expected)
                ++tornReads;
        }
    });

    std::atomic<int> answered{0};
    std::atomic<int> succeeded{0};
    for (int i = 0; i < lookupCount; ++i) {
        // Eight lookups of one address are started on a global queue, so several may miss at the
        // same time.
        dispatch::Queue::global(dispatch::QualityOfService::userInteractive).async([&] {
            CacheManager::shared().loadFile("shared", remote, [&](FileResult result) {
                if (result == FileResult::success(*file))
                    ++succeeded;
                ++answered;
            });
        });
    }
    EXPECT_TRUE(
        mainloop::runUntil([&] { return answered == lookupCount; }, testsupport::hangCeiling));
    watching = false;
    watcher.join();

    // All eight answer with the same file, every read saw whole contents, and nothing else remains
    // in Caches.
    EXPECT_EQ(succeeded, lookupCount);
    EXPECT_EQ(tornReads, 0);
    EXPECT_TRUE(foundation::readFile(file->path()).value() == expected);
    // No temporary file is left behind.
    EXPECT_EQ(entriesOf(caches()), std::vector<fs::path>{fs::path(file->path())});
}

TEST_F(CacheManagerTest, FailsAndWritesNothingForAnythingButAWholeSuccessfulDownload) {
    struct Case {
        const char* name;
        std::string address;
        bool answeredAtOnce;
    };
    const std::string closedPort =
        "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()) +
        "/media/giphy.mp4";
    // answeredAtOnce marks addresses rejected before any network work: a file scheme, no file
    // name, or an address that does not parse. Every other case reaches the network and fails
    // afterwards.
    const Case cases[] = {
        {"not found", address("/missing/giphy.mp4"), false},
        {"server error", address("/broken/giphy.mp4"), false},
        {"empty body", address("/empty/giphy.mp4"), false},
        {"body shorter than announced", address("/short/giphy.mp4"), false},
        {"redirect to a file", address("/to-file/giphy.mp4"), false},
        {"an HTML page", address("/page/giphy.mp4"), false},
        {"a movie announced past the limit", address("/announced-past-limit/giphy.mp4"), false},
        {"a movie sent past the limit in chunks", address("/unannounced-past-limit/giphy.mp4"),
         false},
        {"nothing listening", closedPort, false},
        {"file address", "file:///etc/giphy.mp4", true},
        {"no file name", local.address("/"), true},
        {"not an address", local.address("/a b.mp4"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        foundation::Console::Capture console;
        const Lookup lookup = load("item", c.address);
        ASSERT_TRUE(lookup.result);
        EXPECT_EQ(*lookup.result, FileResult::failure("Error Downloading Item"));
        EXPECT_EQ(lookup.answeredBeforeReturn, c.answeredAtOnce);
        EXPECT_TRUE(c.answeredAtOnce || lookup.answeredOnMain);
        // A failed download says why in one line that never shows the address.
        const auto lines = console.lines();
        // A rejected address prints nothing, and a failed download prints exactly one line.
        ASSERT_EQ(lines.size(), c.answeredAtOnce ? 0u : 1u);
        for (const auto& line : lines) {
            EXPECT_FALSE(line.empty());
            EXPECT_EQ(line.find("127.0.0.1"), std::string::npos);
        }
        // Caches stays empty: neither the item nor any partial file is left.
        EXPECT_TRUE(entriesOf(caches()).empty());
    }
}

} // namespace
