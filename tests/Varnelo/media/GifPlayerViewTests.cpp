/*
 * Exercises GifPlayerView against a local catalogue server and the shared media cache. Each case
 * points the view at a cached file, a remote MP4 or a bare file address, then waits until the
 * delegate hears a start or all work settles. It then checks the player's item, rate and volume,
 * and whether a file landed in the cache. The fixture empties the caches folder, loads the
 * catalogue, starts the server and builds one remote Content per catalogue item that has an
 * original MP4, so at least two such items must exist. Owner writes completions and delegate
 * starts into one ordered list, which is how cases check that the completion runs before
 * playerViewDidStartPlaying.
 */
#include "Varnelo/media/CacheManager.h"
#include "Varnelo/media/GifPlayerView.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Server.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "foundation/Console.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Sandbox.h"
#include "platform/media/MediaTestSupport.h"
#include "support/ReleaseWitness.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using catalogue::Fault;
using varnelo::CacheManager;
using varnelo::Content;
using varnelo::GifPlayerView;

// Builds a Content holding only an id and images->original->mp4, the one path the player reads;
// every optional along that path is engaged, so cacheFile can dereference it.
Content itemWithOriginalMp4(const std::string& id, const std::string& mp4) {
    Content content;
    content.id = id;
    content.images.emplace();
    content.images->original.emplace();
    content.images->original->mp4 = mp4;
    return content;
}

// Asks the shared cache where it keeps this item's MP4, keyed by id (empty when absent) and
// address; the mp4 and the returned URL are dereferenced without checks, so only items built with
// an MP4 may be passed.
std::filesystem::path cacheFile(const Content& content) {
    return CacheManager::shared()
        .fileUrl(content.id.value_or(""), *content.images->original->mp4)
        ->path();
}

// The owner of a player view: hears when playback starts, and keeps the order of events.
class Owner : public varnelo::GifPlayerViewDelegate {
public:
    void playerViewDidStartPlaying(GifPlayerView& view) override {
        events.push_back("started");
        // Records whether the player already had a nonzero rate when told, so a case can check
        // that the delegate hears of playback after it has begun.
        playingWhenTold = view.player()->rate() != 0;
    }
    // Returns a completion that appends its name to the same list as the starts, so cases can
    // assert the order of completion and start.
    std::function<void()> completion(const std::string& name) {
        return [this, name] { events.push_back(name); };
    }
    [[nodiscard]] int count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }

    std::vector<std::string> events;
    bool playingWhenTold = false;
};

class GifPlayerViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The media cache keeps one folder for the whole program: a file an earlier case (or an
        // earlier run of this one) left would spare this case the download it is about.
        testsupport::emptyFolder(foundation::Sandbox::cachesDirectory());
        auto loaded = catalogue::Catalogue::load(VARNELO_CATALOGUE_DIR);
        ASSERT_TRUE(loaded) << loaded.error().description;
        const auto status = server.start(VARNELO_CATALOGUE_DIR);
        ASSERT_TRUE(status.ok()) << status.error().description;
        for (const auto& item : loaded.value().items) {
            const auto original = item.renditions.find("original");
            if (original != item.renditions.end() && !original->second.mp4.empty())
                remoteItems.push_back(itemWithOriginalMp4(
                    item.id, server.baseUrl() + "/media/" + item.id + "/" + original->second.mp4));
        }
        // Cases index remoteItems once per case and use front() as an item not yet in the cache,
        // so they need distinct items to download.
        ASSERT_GE(remoteItems.size(), 2u);
        // Registered before any case plays, so every start reaches the owner.
        view->setDelegate(owner);
    }

    // An item whose MP4 is already in the cache, under an address nobody answers.
    Content cachedItem(const std::string& id) {
        const auto content = itemWithOriginalMp4(
            id, "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()) +
                    "/media/" + id + "/original.mp4");
        // copy_file fails by default if the target exists; SetUp's emptying of the caches folder
        // keeps the first copy for each id free of that.
        std::filesystem::copy_file(clip, cacheFile(content));
        return content;
    }

    // Yields an empty string when the player has no item, which is what the emptied-player case
    // expects.
    [[nodiscard]] std::string playingAddress() const {
        auto item = view->player()->currentItem();
        return item ? item->asset()->url().absoluteString() : std::string();
    }

    // Starts accumulate until events is cleared, so callers clear the list before waiting for a
    // fresh start.
    bool waitUntilStarted(int times = 1) {
        return mediatest::waitUntil([&] { return owner->count("started") >= times; });
    }

    catalogue::Server server;
    std::vector<Content> remoteItems;
    // The looping case relies on this generated pattern lasting exactly 2.0 seconds.
    std::filesystem::path clip = mediatest::makeTestPattern("clip.mp4");
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    // Declared last, so it is destroyed before owner and server; the released-view case resets it
    // early by hand.
    std::shared_ptr<GifPlayerView> view = GifPlayerView::make(graphics::Rect::make(0, 0, 200, 150));
};

// The player must be muted and do nothing at item end, and its layer must sit inside the view's
// layer, fill its bounds and fit with aspect.
TEST_F(GifPlayerViewTest, SetsUpASilentPlayerThatLoopsByItself) {
    EXPECT_EQ(view->player()->volume(), 0.0f);
    EXPECT_EQ(view->player()->actionAtItemEnd(), media::ActionAtItemEnd::none);
    EXPECT_EQ(view->avLayer()->player(), view->player());
    EXPECT_EQ(view->avLayer()->superlayer(), view->layer());
    EXPECT_EQ(view->avLayer()->frame(), view->bounds());
    EXPECT_EQ(view->avLayer()->videoGravity(), media::VideoGravity::resizeAspect);
}

TEST_F(GifPlayerViewTest, PlaysACachedItemFromItsFileThenTellsTheDelegate) {
    const auto content = cachedItem("cached");
    view->play(content, owner->completion("completion"));

    ASSERT_TRUE(waitUntilStarted());
    EXPECT_EQ(owner->events, (std::vector<std::string>{"completion", "started"}));
    EXPECT_TRUE(owner->playingWhenTold);
    // Playing the cache file's URL shows the unreachable remote address was never fetched.
    EXPECT_EQ(playingAddress(), foundation::Url::fileUrl(cacheFile(content)).absoluteString());
    EXPECT_EQ(view->player()->volume(), 0.0f);
}

TEST_F(GifPlayerViewTest, KeepsTheLayersGravityWhateverTheAspect) {
    // The default aspect is resize while the layer uses resizeAspect, so the aspect setting and
    // the layer's gravity are checked as separate values.
    EXPECT_EQ(view->aspect(), media::VideoGravity::resize);
    const std::optional<media::VideoGravity> aspects[] = {
        media::VideoGravity::resize,
        media::VideoGravity::resizeAspectFill,
        media::VideoGravity::resizeAspect,
        std::nullopt,
    };
    for (size_t index = 0; index < std::size(aspects); ++index) {
        SCOPED_TRACE(index);
        view->setAspect(aspects[index]);
        view->play(mediatest::fileUrl(clip));
        EXPECT_EQ(view->avLayer()->videoGravity(), media::VideoGravity::resizeAspect);
    }
}

TEST_F(GifPlayerViewTest, DownloadsAMissingItemOrStreamsItWhenTheDownloadFails) {
    struct Case {
        const char* name;
        std::optional<Fault> downloadFault;
    };
    const Case cases[] = {
        {"downloaded into the cache", std::nullopt},
        {"streamed after a server error", Fault::httpStatus(500, Fault::Target::media)},
        // A sound answer whose body is no movie: the cache keeps nothing, the stream plays.
        {"streamed after a body that is no movie", Fault::wrongTypedBody(Fault::Target::media)},
    };
    // Each case needs its own uncached item, since an item downloaded in an earlier case would
    // play from disk.
    ASSERT_GE(remoteItems.size(), std::size(cases));
    for (size_t index = 0; index < std::size(cases); ++index) {
        const auto& testCase = cases[index];
        SCOPED_TRACE(testCase.name);
        owner->events.clear();
        const auto& content = remoteItems[index];
        // failNext(1, ...) affects only the next media request, so a fault hits just this case's
        // download.
        const bool downloadFails = testCase.downloadFault.has_value();
        if (downloadFails)
            server.failNext(1, *testCase.downloadFault);
        view->play(content, owner->completion("completion"));

        ASSERT_TRUE(waitUntilStarted());
        EXPECT_EQ(owner->events, (std::vector<std::string>{"completion", "started"}));
        // After a failed download the player streams the remote address exactly as given; after a
        // good one it plays the cache file's URL.
        const auto expected = downloadFails
                                  ? *content.images->original->mp4
                                  : foundation::Url::fileUrl(cacheFile(content)).absoluteString();
        EXPECT_EQ(playingAddress(), expected);
        // The cache file exists exactly when the download succeeded, so neither a 500 nor a body
        // that is no movie leaves a file behind.
        EXPECT_EQ(std::filesystem::exists(cacheFile(content)), !downloadFails);
    }
}

// The completion may hold the screen that shows the view, as the detail screen's does, and a
// screen must die on the main thread.
TEST_F(GifPlayerViewTest, ReleasesEveryCopyOfTheCompletionOnTheMainThread) {
    struct Case {
        const char* name;
        Content content;
        bool completes;
    };
    // The completion is reached by three routes: a cached lookup, an immediate refusal of an
    // address containing a space, and a finished download; in the refused case the completion
    // never runs but must still be released.
    const Case cases[] = {
        {"a cached item, answered at once on the lookup's queue", cachedItem("cached"), true},
        {"an address the cache refuses at once",
         itemWithOriginalMp4("refused", "http://127.0.0.1/a clip.mp4"), false},
        {"a missing item, answered after its download", remoteItems.front(), true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The witness is captured by value in the completion, so every copy the view keeps or
        // drops is observed through it.
        const testsupport::ReleaseWitness screen;
        bool completed = false;
        view->play(testCase.content, [screen, &completed] { completed = true; });
        // Settling first means every copy has been dropped before the releases are counted.
        ASSERT_TRUE(testsupport::waitUntilSettled());
        EXPECT_EQ(completed, testCase.completes);
        EXPECT_GT(screen.releases(), 0);
        EXPECT_EQ(screen.releasesOffMain(), 0);
    }
}

TEST_F(GifPlayerViewTest, PlaysNothingForAnItemWithoutAnHttpMp4) {
    struct Case {
        const char* name;
        Content content;
    };
    // Each incomplete item is a copy of the previous one with one more optional engaged, so
    // neighbouring cases differ in a single missing step.
    Content withoutImages;
    withoutImages.id = "a";
    Content withoutOriginal = withoutImages;
    withoutOriginal.images.emplace();
    Content withoutMp4 = withoutOriginal;
    withoutMp4.images->original.emplace();
    const Case cases[] = {
        {"no images", withoutImages},
        {"no original rendition", withoutOriginal},
        {"no mp4 address", withoutMp4},
        {"a local file", itemWithOriginalMp4("b", foundation::Url::fileUrl(clip).absoluteString())},
        {"another scheme", itemWithOriginalMp4("c", "ftp://127.0.0.1/media/c/original.mp4")},
        {"not an address", itemWithOriginalMp4("d", "http://127.0.0.1/a clip.mp4")},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        view->play(testCase.content, owner->completion("completion"));
        // Settling is enough here: success would show as a completion or a player item, and both
        // must stay absent.
        testsupport::waitUntilSettled();
        EXPECT_TRUE(owner->events.empty());
        EXPECT_EQ(view->player()->currentItem(), nullptr);
    }
}

TEST_F(GifPlayerViewTest, RestartsFromTheBeginningAtEveryEnd) {
    view->play(mediatest::fileUrl(clip));
    ASSERT_TRUE(waitUntilStarted());
    auto item = view->player()->currentItem();
    ASSERT_DOUBLE_EQ(item->duration(), 2.0);
    int ends = 0;
    // Counts end-of-item notifications sent by this item only.
    const auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        std::string(media::PlayerItem::didPlayToEndTimeNotification), item.get(), nullptr,
        [&](const foundation::Notification&) { ++ends; });

    for (int pass = 1; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        // On the 2 s clip, 1.5 s of test clock leaves the time at 1.5; the next 0.5 s reaches the
        // end, after which the time must be back at 0 and the rate 1, although the player itself
        // does nothing at item end.
        dispatch::advance(1.5);
        EXPECT_NEAR(view->player()->currentTime(), 1.5, 1e-9);
        dispatch::advance(0.5);
        EXPECT_EQ(ends, pass);
        EXPECT_NEAR(view->player()->currentTime(), 0, 1e-9);
        EXPECT_EQ(view->player()->rate(), 1);
    }
    // Removed before the frame ends, since the observer's lambda refers to the local ends.
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(owner->count("started"), 1) << "looping is not a new start";
}

TEST_F(GifPlayerViewTest, EveryPlayCallAndEveryEmptyingDropTheAnswersOfEarlierCalls) {
    const auto current = cachedItem("current");
    const auto currentFile = foundation::Url::fileUrl(cacheFile(current)).absoluteString();
    const auto clipAddress = mediatest::fileUrl(clip).absoluteString();
    Content withoutMp4;
    withoutMp4.id = "none";
    struct Case {
        const char* name;
        std::function<void()> later;
        std::vector<std::string> expectedEvents;
        std::string expectedAddress;
    };
    const Case cases[] = {
        {"another item",
         [&] { view->play(current, owner->completion("current")); },
         {"current", "started"},
         currentFile},
        {"an address", [&] { view->play(mediatest::fileUrl(clip)); }, {"started"}, clipAddress},
        // The video already playing stays; only the pending answer is outdated.
        {"an item without an mp4",
         [&] { view->play(withoutMp4, owner->completion("none")); },
         {},
         clipAddress},
        // Its owner empties the player, as a reused cell does, without calling the view.
        {"an emptied player", [&] { view->player()->replaceCurrentItem(nullptr); }, {}, ""},
    };
    // The front remote item is the stale one; its download is held back so that its answer arrives
    // after the case's later action.
    const auto& stale = remoteItems.front();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        owner->events.clear();
        // Each pass first makes the clip play, then deletes the stale item's cached file, so the
        // next play must download it again.
        view->play(mediatest::fileUrl(clip));
        ASSERT_TRUE(waitUntilStarted());
        std::filesystem::remove(cacheFile(stale));
        owner->events.clear();

        // A one-second delay on the next media request keeps the stale download pending while
        // later runs.
        server.failNext(1, Fault::delay(1.0, Fault::Target::media));
        view->play(stale, owner->completion("stale"));
        testCase.later();
        // Once the stale file is in the cache its late answer has arrived, so any stale completion
        // or playback would already be recorded.
        ASSERT_TRUE(
            mediatest::waitUntil([&] { return std::filesystem::exists(cacheFile(stale)); }));
        testsupport::waitUntilSettled();
        EXPECT_EQ(owner->events, testCase.expectedEvents);
        EXPECT_EQ(playingAddress(), testCase.expectedAddress);
        EXPECT_NE(view->player()->rate(), 0);
    }
}

TEST_F(GifPlayerViewTest, AViewReleasedDuringADownloadPlaysNothing) {
    // Captures console output; the view's teardown is expected to print exactly one line.
    foundation::Console::Capture console;
    const auto& content = remoteItems.front();
    server.failNext(1, Fault::delay(0.5, Fault::Target::media));
    view->play(content, owner->completion("completion"));
    // The weak pointer shows that the reset destroyed the view at once, while its delayed download
    // is still pending.
    const std::weak_ptr<GifPlayerView> released = view;
    view.reset();
    EXPECT_TRUE(released.expired()) << "the lookup holds the view weakly";
    EXPECT_EQ(console.lines(), std::vector<std::string>{"im gone "});

    // The download still finishes into the cache after the view is gone, and its answer must reach
    // no one.
    ASSERT_TRUE(mediatest::waitUntil([&] { return std::filesystem::exists(cacheFile(content)); }));
    testsupport::waitUntilSettled();
    EXPECT_TRUE(owner->events.empty());
}

TEST_F(GifPlayerViewTest, NeverStartsWithoutTheReadinessObservationOrAReadableVideo) {
    struct Case {
        const char* name;
        std::filesystem::path file;
        bool endObservation;
        media::PlayerItemStatus expectedStatus;
    };
    const Case cases[] = {
        {"observation ended", clip, true, media::PlayerItemStatus::readyToPlay},
        {"not a video", mediatest::makeTextFile("note.mp4"), false,
         media::PlayerItemStatus::failed},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        view->play(mediatest::fileUrl(testCase.file));
        // An empty observer ends the readiness observation right after play, before the item can
        // report ready.
        if (testCase.endObservation)
            view->setObserver({});
        auto item = view->player()->currentItem();
        // Waiting for the item's final status gives the view its chance to start; it must still
        // have rate 0 and no recorded events.
        ASSERT_TRUE(
            mediatest::waitUntil([&] { return item->status() == testCase.expectedStatus; }));
        testsupport::waitUntilSettled();
        EXPECT_EQ(view->player()->rate(), 0);
        EXPECT_TRUE(owner->events.empty());
    }
}

} // namespace
