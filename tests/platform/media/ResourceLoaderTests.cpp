/*
 * Tests that a player item with an address in a custom scheme gets all its bytes through a
 * resource loader delegate. FileDelegate plays that delegate: it records each request it is
 * handed, then answers from an in-memory copy of a movie file in the way its Answer picks.
 * customItem sets the delegate and its callback queue on the asset before the item is made from
 * it. The tests compare the first picture with one decoded from the plain file and check the
 * ranges that were asked for. They also cover a failing or declining delegate, a stall when data
 * stops during playback, and the cancellation of a held request once the item is released.
 */
#include "MediaTestSupport.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "foundation/NotificationCenter.h"
#include "media/Player.h"
#include "media/URLAsset.h"
#include "media/VideoOutput.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

namespace {

using media::AssetResourceLoader;
using media::LoadingRequest;
using media::PlayerItem;
using Status = media::PlayerItemStatus;

// The failing case for "clips" without a delegate in the asset tests shows the asset cannot open
// this scheme itself, so every byte here has to come from FileDelegate.
const char* const customAddress = "clips://catalogue/pattern.mp4";

// Answers the player's reads from the bytes of a file, in one of several ways, and records
// what it was asked.
class FileDelegate : public media::AssetResourceLoaderDelegate {
public:
    // whole serves the full requested range at once on the delegate's queue, inPieces serves it
    // from the global queue in 4096-byte chunks, fail finishes with an error, decline returns
    // false, and never keeps the request unanswered.
    enum class Answer { whole, inPieces, fail, decline, never };

    // One request as the delegate saw it: whether content information was asked for, and the byte
    // range of its data request.
    struct Asked {
        bool contentInformation = false;
        int64_t offset = 0;
        int64_t length = 0;
    };

    FileDelegate(std::vector<uint8_t> bytes, Answer answer)
        : bytes_(std::move(bytes)), answer_(answer) {}

    // Returns true for every answer except decline. Declining makes the item fail with a reason
    // containing "declined", as the failure test expects.
    bool shouldWaitForLoadingOfRequestedResource(AssetResourceLoader&,
                                                 std::shared_ptr<LoadingRequest> request) override {
        {
            // asked() may be called from the test thread while this runs on the delegate's own
            // serial queue, so the record is taken under the lock.
            std::lock_guard lock(mutex_);
            asked_.push_back({request->contentInformationRequest() != nullptr,
                              request->dataRequest()->requestedOffset(),
                              request->dataRequest()->requestedLength()});
        }
        // outage overrides the configured answer, so a test can make a working delegate start
        // failing partway through playback.
        switch (outage ? Answer::fail : answer_) {
        case Answer::whole:
            serve(*request, bytes_.size());
            return true;
        case Answer::inPieces:
            // From another thread, a few kilobytes at a time, as a download would.
            dispatch::Queue::global().async([this, request] { serve(*request, 4096); });
            return true;
        case Answer::fail:
            // The description given here is the text the failure test looks for in the item's
            // error.
            request->finishLoading({"catalogue", 7, "the catalogue is offline"});
            return true;
        case Answer::decline:
            return false;
        case Answer::never:
            // Holding the request without finishing it leaves the item unknown. Releasing the item
            // then brings one didCancelLoadingRequest call, which the last test waits for.
            held_.push_back(request);
            return true;
        }
        return false;
    }

    // The last test polls this counter until it reaches exactly one.
    void didCancelLoadingRequest(AssetResourceLoader&, std::shared_ptr<LoadingRequest>) override {
        ++cancelled;
    }

    // Returns a copy made under the lock, so callers can walk it without holding the mutex.
    std::vector<Asked> asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }

    std::atomic<int> cancelled{0};
    // Fails every later request, whatever the answer.
    bool outage = false;

private:
    // If asked, fills content information with the full file length and byte-range support first.
    // It then sends the range in chunks of piece bytes and finishes. Example: a 10000-byte file
    // with offset 8192, length 4096 and piece 4096 gives end = min(10000, 12288) = 10000, so one
    // chunk of 1808 bytes. With whole, piece is the file size, so each range goes out in one
    // respond call.
    void serve(LoadingRequest& request, size_t piece) const {
        if (auto* information = request.contentInformationRequest()) {
            information->setContentType("video/mp4");
            information->setContentLength(static_cast<int64_t>(bytes_.size()));
            information->setByteRangeAccessSupported(true);
        }
        auto* data = request.dataRequest();
        // Clamping end to the file size keeps a range that runs past the file from reading past
        // the buffer.
        const auto end = std::min<int64_t>(static_cast<int64_t>(bytes_.size()),
                                           data->requestedOffset() + data->requestedLength());
        for (int64_t at = data->requestedOffset(); at < end; at += static_cast<int64_t>(piece)) {
            const auto count = std::min<int64_t>(static_cast<int64_t>(piece), end - at);
            data->respond({bytes_.data() + at, static_cast<size_t>(count)});
        }
        request.finishLoading();
    }

    const std::vector<uint8_t> bytes_;
    const Answer answer_;
    mutable std::mutex mutex_;
    std::vector<Asked> asked_;                          // guarded by mutex_
    std::vector<std::shared_ptr<LoadingRequest>> held_; // main queue only
};

// Larger than one read of the player, so later frames need later requests and reaching the
// index at the end takes a seek.
std::filesystem::path makeNoisyMovie() {
    // Per-frame noise at full strength, encoded losslessly with -qp 0, leaves little to compress,
    // which is what makes a two-second clip large.
    return mediatest::runFfmpeg(
        "noisy.mp4", "-f lavfi -i testsrc=size=320x240:rate=25,noise=alls=100:allf=t -t 2 "
                     "-pix_fmt yuv420p -c:v libx264 -qp 0 {out}");
}

// The delegate is set on the asset before the item is made, so the item's loading can reach it
// from the start.
std::shared_ptr<PlayerItem> customItem(const std::shared_ptr<FileDelegate>& delegate,
                                       dispatch::Queue& queue) {
    auto asset = media::URLAsset::make(*foundation::Url::parse(customAddress));
    asset->resourceLoader().setDelegate(delegate, queue);
    return PlayerItem::make(asset);
}

TEST(ResourceLoader, ServesAMovieWhoseIndexIsAtTheEnd) {
    struct Case {
        const char* name;
        FileDelegate::Answer answer;
        std::shared_ptr<dispatch::Queue> queue;
    };
    const auto path = makeNoisyMovie();
    const auto bytes = mediatest::readFile(path);
    // The reference picture comes from the same file opened by its file address, with no delegate
    // involved.
    const auto expected = mediatest::firstPicture(PlayerItem::make(mediatest::fileUrl(path)));
    ASSERT_FALSE(expected.empty());
    const Case cases[] = {
        {"whole ranges on the main queue", FileDelegate::Answer::whole,
         dispatch::Queue::main().shared_from_this()},
        {"pieces from another thread", FileDelegate::Answer::inPieces,
         dispatch::Queue::main().shared_from_this()},
        {"delegate on its own queue", FileDelegate::Answer::whole,
         dispatch::Queue::makeSerial("test.loader")},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto delegate = std::make_shared<FileDelegate>(bytes, testCase.answer);
        auto item = customItem(delegate, *testCase.queue);

        EXPECT_EQ(mediatest::firstPicture(item), expected);
        EXPECT_EQ(item->status(), Status::readyToPlay);
        EXPECT_NEAR(item->duration(), 2.0, 0.05);

        const auto asked = delegate->asked();
        ASSERT_FALSE(asked.empty());
        EXPECT_TRUE(asked[0].contentInformation);
        EXPECT_EQ(asked[0].offset, 0);
        // The first request must ask for content information together with just two bytes at
        // offset zero.
        EXPECT_EQ(asked[0].length, 2);
        const auto size = static_cast<int64_t>(bytes.size());
        for (const auto& ask : asked) {
            EXPECT_GE(ask.offset, 0);
            // Every range must end within the file, since bytes past the end can never be served.
            EXPECT_LE(ask.offset + ask.length, size) << "a range past the end could never finish";
        }
        EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [&](const auto& ask) {
            // At least one request must start in the second half of the file, where the index
            // lies.
            return ask.offset > size / 2;
        })) << "the index at the end was read by seeking";
    }
}

TEST(ResourceLoader, ADelegateThatCannotServeFailsTheItem) {
    struct Case {
        const char* name;
        FileDelegate::Answer answer;
        std::string reason;
    };
    const Case cases[] = {
        {"finishes with an error", FileDelegate::Answer::fail, "the catalogue is offline"},
        {"declines", FileDelegate::Answer::decline, "declined"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Neither answer serves data, so the delegate needs no bytes.
        auto delegate = std::make_shared<FileDelegate>(std::vector<uint8_t>{}, testCase.answer);
        auto item = customItem(delegate, dispatch::Queue::main());
        auto player = media::Player::make(item);
        // Polls until the item leaves unknown, then checks that it failed with the case's reason.
        ASSERT_TRUE(mediatest::waitUntil([&] { return item->status() != Status::unknown; }));

        EXPECT_EQ(item->status(), Status::failed);
        ASSERT_TRUE(item->error());
        EXPECT_NE(item->error()->description.find(testCase.reason), std::string::npos)
            << item->error()->description;
    }
}

TEST(ResourceLoader, AnOutageDuringPlaybackPostsAStall) {
    auto delegate = std::make_shared<FileDelegate>(mediatest::readFile(makeNoisyMovie()),
                                                   FileDelegate::Answer::whole);
    auto item = customItem(delegate, dispatch::Queue::main());
    auto player = media::Player::make(item);
    auto output = media::VideoOutput::make(player);
    output->setPixelSize(32, 24);
    // With the whole answer, loading succeeds before the outage is switched on.
    ASSERT_TRUE(mediatest::waitUntil([&] { return output->isReadyForDisplay(); }));
    int stalls = 0;
    // The observer is filtered to this item, and its token is removed at the end of the test.
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        std::string(PlayerItem::playbackStalledNotification),
        static_cast<const PlayerItem*>(item.get()), nullptr,
        [&](const foundation::Notification&) { ++stalls; });

    // From here on every request fails, so the ranges that playback needs after 1.5 s of clock can
    // never arrive.
    delegate->outage = true;
    player->play();
    dispatch::advance(1.5);
    EXPECT_TRUE(mediatest::waitUntil([&] {
        (void)output->currentFrame();
        return stalls > 0;
    }));
    EXPECT_EQ(item->status(), Status::readyToPlay) << "a stall does not fail the item";
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(ResourceLoader, PlaybackWaitsForTheDelegateAndAReleasedItemCancelsItsRequest) {
    auto delegate =
        std::make_shared<FileDelegate>(std::vector<uint8_t>{}, FileDelegate::Answer::never);
    auto item = customItem(delegate, dispatch::Queue::main());
    auto player = media::Player::make(item);
    player->play();
    ASSERT_TRUE(mediatest::waitUntil([&] { return !delegate->asked().empty(); }));
    dispatch::advance(1.0);
    // After a second of clock with the request still held, the item is still unknown and time has
    // not moved.
    EXPECT_EQ(item->status(), Status::unknown);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0);

    // Both the player's reference and the test's are dropped before waiting for the single
    // cancellation.
    player->replaceCurrentItem(nullptr);
    item.reset();
    EXPECT_TRUE(mediatest::waitUntil([&] { return delegate->cancelled.load() == 1; }));
}

} // namespace
