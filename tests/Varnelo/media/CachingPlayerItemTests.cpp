/*
 * Tests the caching player item, which serves a player's reads from one HTTP download of a clip.
 * It reports progress, readiness, stalls, failures and the whole downloaded file to its delegate.
 * A local server offers two generated clips, one made with +faststart and one without. Other
 * routes answer with an error page, cut the body off halfway, or hang until the server stops.
 * Owner records every delegate call under a mutex, so tests can wait for those calls while
 * pumping.
 */
#include "Varnelo/media/CachingPlayerItem.h"
#include "dispatch/MainLoop.h"
#include "foundation/NotificationCenter.h"
#include "media/LoaderByteSource.h"
#include "media/LoadingRequest.h"
#include "media/Player.h"
#include "net/Response.h"
#include "platform/media/MediaTestSupport.h"
#include "platform/net/LocalServer.h"
#include "support/TestSupport.h"

#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using varnelo::CachingPlayerItem;
using Status = media::PlayerItemStatus;

// Records what a caching item tells its owner.
class Owner : public varnelo::CachingPlayerItemDelegate {
public:
    // Keeps only the last whole file handed over, which tests wait to become set.
    void playerItemDidFinishDownloadingData(CachingPlayerItem&,
                                            const std::vector<uint8_t>& data) override {
        std::lock_guard lock(mutex_);
        finished_ = data;
    }
    // Keeps every progress report in order, so the last one can be compared with the file size.
    void playerItemDidDownloadBytesSoFar(CachingPlayerItem&, int64_t downloaded,
                                         int64_t expected) override {
        std::lock_guard lock(mutex_);
        progress_.push_back({downloaded, expected});
    }
    // Records the item's status at the time of the call, which the failure test expects to be
    // failed.
    void playerItemReadyToPlay(CachingPlayerItem& item) override {
        std::lock_guard lock(mutex_);
        statuses_.push_back(item.status());
    }
    // Atomic rather than locked, since the stall test reads it directly.
    void playerItemPlaybackStalled(CachingPlayerItem&) override { ++stalls; }
    void playerItemDownloadingFailedWith(CachingPlayerItem&,
                                         const foundation::Error& error) override {
        std::lock_guard lock(mutex_);
        failures_.push_back(error);
    }

    std::atomic<int> stalls{0};

    struct Progress {
        int64_t downloaded;
        int64_t expected;
    };
    // Each accessor returns a copy taken under the lock, never a reference into state another
    // thread changes.
    std::optional<std::vector<uint8_t>> finished() const {
        std::lock_guard lock(mutex_);
        return finished_;
    }
    std::vector<Progress> progress() const {
        std::lock_guard lock(mutex_);
        return progress_;
    }
    std::vector<Status> statuses() const {
        std::lock_guard lock(mutex_);
        return statuses_;
    }
    std::vector<foundation::Error> failures() const {
        std::lock_guard lock(mutex_);
        return failures_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<std::vector<uint8_t>> finished_;
    std::vector<Progress> progress_;
    std::vector<Status> statuses_;
    std::vector<foundation::Error> failures_;
};

std::string text(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

class CachingPlayerItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        serve("/faststart.mp4",
              mediatest::makeTestPattern("faststart.mp4", "-movflags +faststart"));
        serve("/tail.mp4", mediatest::makeTestPattern("tail.mp4"));
        local.server().Get("/missing.mp4", [](const httplib::Request&, httplib::Response& answer) {
            answer.status = 404;
            answer.set_content("<html>no such clip</html>", "text/html");
        });
        // Announces the whole clip's length but writes only its first half. The next pull, at a
        // nonzero offset, returns false and ends the response early.
        local.server().Get("/cut.mp4", [this](const httplib::Request&, httplib::Response& answer) {
            const auto clip = files.at("/tail.mp4");
            answer.set_content_provider(clip.size(), "video/mp4",
                                        [clip](size_t offset, size_t, httplib::DataSink& sink) {
                                            if (offset > 0)
                                                return false; // breaks off halfway
                                            sink.write(clip.data(), clip.size() / 2);
                                            return true;
                                        });
        });
        // Never answers until the server stops, so a download from this route stays in flight.
        local.server().Get("/stalled.mp4", [this](const httplib::Request&, httplib::Response&) {
            local.stallUntilStopping();
        });
        local.start();
    }

    void serve(const std::string& path, const std::filesystem::path& file) {
        // Keeps the clip's bytes for comparisons and for the handler that serves them.
        files[path] = text(mediatest::readFile(file));
        paths[path] = file;
        local.server().Get(path, [this, path](const httplib::Request&, httplib::Response& answer) {
            // Counts downloads of served clips, so tests can prove that one request covers every
            // read.
            ++requests;
            answer.set_content(files.at(path), "video/mp4");
        });
    }

    std::shared_ptr<CachingPlayerItem> makeItem(const std::string& path) {
        // The address must parse here, and every item gets the fixture's current owner as its
        // delegate.
        auto item = CachingPlayerItem::make(*foundation::Url::parse(local.address(path)));
        item->setDelegate(owner);
        return item;
    }

    // Before the server, which must stop before what its handlers read goes away.
    std::map<std::string, std::string> files;
    std::map<std::string, std::filesystem::path> paths;
    std::atomic<int> requests{0};
    LocalServer local;
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
};

TEST_F(CachingPlayerItemTest, PlaysWhileDownloadingAndHandsOverTheWholeFile) {
    // Both clip layouts must play. The owner and the request counter start fresh for each.
    for (const std::string path : {"/faststart.mp4", "/tail.mp4"}) {
        SCOPED_TRACE(path);
        requests = 0;
        owner = std::make_shared<Owner>();
        auto item = makeItem(path);
        EXPECT_EQ(item->asset()->url().scheme(), CachingPlayerItem::cachingPlayerItemScheme);

        // The item's first picture must match that of a plain item playing the same clip straight
        // from disk.
        const auto picture = mediatest::firstPicture(item);
        ASSERT_FALSE(picture.empty());
        EXPECT_EQ(picture, mediatest::firstPicture(
                               media::PlayerItem::make(mediatest::fileUrl(paths.at(path)))));
        ASSERT_TRUE(mediatest::waitUntil([&] { return owner->finished().has_value(); }));
        EXPECT_EQ(text(*owner->finished()), files.at(path));
        const auto progress = owner->progress();
        ASSERT_FALSE(progress.empty());
        // The last report gives both the downloaded count and the total as the file's size.
        EXPECT_EQ(progress.back().downloaded, static_cast<int64_t>(files.at(path).size()));
        EXPECT_EQ(progress.back().expected, static_cast<int64_t>(files.at(path).size()));
        EXPECT_EQ(owner->statuses(), std::vector<Status>{Status::readyToPlay});
        EXPECT_TRUE(owner->failures().empty());
        EXPECT_EQ(requests, 1) << "one download serves every read";
    }
}

TEST_F(CachingPlayerItemTest, ServesByteRangesEqualToTheFile) {
    auto item = makeItem("/tail.mp4");
    const auto& file = files.at("/tail.mp4");
    struct Range {
        int64_t offset;
        int64_t length;
    };
    const int64_t size = static_cast<int64_t>(file.size());
    // Ranges at the start, at the very end, one spanning 70,000 bytes from offset 1000, and one
    // from the middle.
    const Range ranges[] = {{0, 100}, {size - 64, 64}, {1000, 70'000}, {size / 2, 5000}};

    // The reads block their thread until the loader, on the main queue, answers them.
    std::vector<std::string> read(std::size(ranges));
    std::atomic<bool> done{false};
    // Shared with the byte source, so a read still blocked when the wait ends can be told to stop
    // before join.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    std::thread reader([&] {
        media::detail::LoaderByteSource source(item->asset()->url().absoluteString(),
                                               item->asset()->resourceLoader().shared_from_this(),
                                               stop);
        for (size_t index = 0; index < std::size(ranges); ++index) {
            media::detail::LoaderByteSource::seek(&source, ranges[index].offset, SEEK_SET);
            std::vector<uint8_t> buffer(ranges[index].length);
            int64_t got = 0;
            // A read may return fewer bytes than asked, hence the loop. A count of zero or below
            // ends the range short, and the comparison below then fails.
            while (got < ranges[index].length) {
                const int count = media::detail::LoaderByteSource::read(
                    &source, buffer.data() + got, static_cast<int>(ranges[index].length - got));
                if (count <= 0)
                    break;
                got += count;
            }
            read[index] = std::string(buffer.begin(), buffer.begin() + got);
        }
        done = true;
    });
    const bool finished = mediatest::waitUntil([&] { return done.load(); });
    // Set before join whether or not the reads finished, so a stuck reader cannot hang the test.
    stop->store(true);
    reader.join();
    ASSERT_TRUE(finished);
    for (size_t index = 0; index < std::size(ranges); ++index) {
        SCOPED_TRACE(ranges[index].offset);
        EXPECT_TRUE(read[index] == file.substr(ranges[index].offset, ranges[index].length));
    }

    // The reads already started a download, and this call must not start another.
    item->download();
    ASSERT_TRUE(mediatest::waitUntil([&] { return owner->finished().has_value(); }));
    EXPECT_EQ(requests, 1) << "the first read started the download; download() adds none";
}

TEST_F(CachingPlayerItemTest, AnswersAReadMadeAfterTheDownloadEndedAtOnce) {
    auto item = makeItem("/tail.mp4");
    item->download();
    ASSERT_TRUE(mediatest::waitUntil([&] { return owner->finished().has_value(); }));
    const auto size = static_cast<int64_t>(files.at("/tail.mp4").size());
    struct Case {
        const char* name;
        bool wantsContentInformation;
        int64_t offset;
        int64_t length;
        int64_t expectedEnd;
    };
    // A read ends where the data does. Inside the file it ends at 16. At size-10 with length 100
    // it gets 10 bytes and ends at size. Starting at size it gets none, and starting 100 past the
    // end it finishes with its offset unchanged at size+100.
    const Case cases[] = {
        {"inside the file", true, 0, 16, 16},
        {"running past the end", false, size - 10, 100, size},
        {"starting at the end", true, size, 16, size},
        {"starting past the end", false, size + 100, 16, size + 100},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto request = media::LoadingRequest::make(item->asset()->url().absoluteString(),
                                                   testCase.wantsContentInformation,
                                                   testCase.offset, testCase.length);
        // Submitted after the download finished, so it is answered from the bytes already held.
        item->asset()->resourceLoader().submit(request);
        ASSERT_TRUE(mediatest::waitUntil([&] { return request->isFinished(); }));
        EXPECT_EQ(request->dataRequest()->currentOffset(), testCase.expectedEnd);
        if (testCase.wantsContentInformation) {
            EXPECT_EQ(request->contentInformationRequest()->contentType(), "video/mp4");
            EXPECT_EQ(request->contentInformationRequest()->contentLength(), size);
        }
    }
    EXPECT_EQ(requests, 1) << "answered from the bytes already downloaded";
}

TEST_F(CachingPlayerItemTest, AFailedDownloadFailsTheItemAndEveryLaterRead) {
    struct Case {
        const char* name;
        std::string address;
        const char* expectedDomain;
    };
    // An error status fails in the status domain, while a cut body and an ftp address fail in the
    // transport domain.
    const Case cases[] = {
        {"an error page", local.address("/missing.mp4"), net::statusErrorDomain},
        {"a body cut off", local.address("/cut.mp4"), net::transportErrorDomain},
        {"a scheme that is not http", "ftp://127.0.0.1:21/clip.mp4", net::transportErrorDomain},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        owner = std::make_shared<Owner>();
        auto item = CachingPlayerItem::make(*foundation::Url::parse(testCase.address));
        item->setDelegate(owner);
        // Attaching a player starts the loading that makes the item fail.
        auto player = media::Player::make(item);
        ASSERT_TRUE(mediatest::waitUntil([&] { return item->status() == Status::failed; }));

        ASSERT_TRUE(mediatest::waitUntil([&] { return !owner->failures().empty(); }));
        EXPECT_EQ(owner->failures().size(), 1u);
        EXPECT_EQ(owner->failures().front().domain, testCase.expectedDomain);
        EXPECT_EQ(owner->statuses(), std::vector<Status>{Status::failed})
            << "the ready callback hears the failure too";
        EXPECT_FALSE(owner->finished());

        // A read made after the failure still finishes, with no bytes delivered.
        auto later =
            media::LoadingRequest::make(item->asset()->url().absoluteString(), false, 0, 16);
        item->asset()->resourceLoader().submit(later);
        EXPECT_TRUE(mediatest::waitUntil([&] { return later->isFinished(); }));
        EXPECT_EQ(later->dataRequest()->currentOffset(), 0) << "finished with the error";
    }
}

TEST_F(CachingPlayerItemTest, ACustomExtensionChangesOnlyThePlayersAddress) {
    const auto address = *foundation::Url::parse("http://127.0.0.1:1/clips/loop.mov");
    auto item = CachingPlayerItem::make(address, "mp4");
    // Only the player's address takes the custom scheme and the new extension. url() keeps the
    // original address.
    EXPECT_EQ(item->asset()->url().absoluteString(),
              "cachingPlayerItemScheme://127.0.0.1:1/clips/loop.mp4");
    EXPECT_EQ(item->url(), address);
}

TEST_F(CachingPlayerItemTest, PassesItsOwnStallsToItsDelegate) {
    auto item = makeItem("/tail.mp4");
    auto other = makeItem("/faststart.mp4");
    auto& center = foundation::NotificationCenter::defaultCenter();
    const std::string stalled(media::PlayerItem::playbackStalledNotification);
    // Both items report to the same owner, so two posts make two stalls. Once other is released
    // only item's post counts, making three.
    center.post(stalled, static_cast<const media::PlayerItem*>(item.get()));
    center.post(stalled, static_cast<const media::PlayerItem*>(other.get()));
    EXPECT_EQ(owner->stalls, 2);
    other.reset();
    center.post(stalled, static_cast<const media::PlayerItem*>(item.get()));
    EXPECT_EQ(owner->stalls, 3);
}

TEST_F(CachingPlayerItemTest, AReleasedItemStopsItsDownloadAndReportsNothing) {
    // The stalled route keeps the download open, so releasing the item is the only thing that ends
    // it.
    auto item = makeItem("/stalled.mp4");
    item->download();
    item.reset();
    // The cancelled task's end would be reported by now, were anyone listening.
    testsupport::waitUntilSettled();
    EXPECT_TRUE(owner->failures().empty());
    EXPECT_TRUE(owner->statuses().empty());
}

TEST(CachingPlayerItemDeathTest, AnAddressWithoutASchemeStopsTheProgram) {
    // The threadsafe style reruns the program in the child process, which suits a program with
    // threads already running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The address parses without a scheme, but making an item from it must abort with this
    // message.
    EXPECT_DEATH(CachingPlayerItem::make(*foundation::Url::parse("clips/loop.mp4")),
                 "Urls without a scheme are not supported");
}

} // namespace
