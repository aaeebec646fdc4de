/*
 * Tests a player item's status: it stays unknown until a player takes it, then moves once to
 * readyToPlay or failed, and reports that change on the main thread. WatchedItem records every
 * status change from the moment it is built, together with whether the observer ran on the main
 * thread. This lets tests compare the whole history with one expected list. Each failure case
 * checks that the error description contains a known reason and that the duration is zero.
 */
#include "MediaTestSupport.h"
#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using foundation::ObservingOptions;
using media::Player;
using media::PlayerItem;
using Status = media::PlayerItemStatus;

struct StatusChange {
    std::optional<Status> oldValue;
    std::optional<Status> newValue;
    bool onMainThread = false;
    // Defaulted equality lets a whole vector of changes be compared in one EXPECT_EQ.
    bool operator==(const StatusChange&) const = default;
};

// Records every status change of an item from the moment it is made.
struct WatchedItem {
    explicit WatchedItem(std::shared_ptr<PlayerItem> watched) : item(std::move(watched)) {
        observation = item->observeStatus(
            ObservingOptions::newValue | ObservingOptions::oldValue, [this](const auto& change) {
                changes.push_back({change.oldValue, change.newValue, dispatch::isMainThread()});
            });
    }
    // Any status other than unknown counts as settled, so the wait ends on failure as well as on
    // success.
    bool settled() const { return item->status() != Status::unknown; }

    std::shared_ptr<PlayerItem> item;
    std::vector<StatusChange> changes;
    foundation::Observation observation;
};

TEST(PlayerItem, BecomesReadyOnceGivenToAPlayer) {
    const auto url = mediatest::fileUrl(mediatest::makeTestPattern("clip.mp4"));
    WatchedItem watched(PlayerItem::make(url));
    // Draining the main loop first lets any queued work run, so an unknown status here shows the
    // item did not start loading by itself.
    dispatch::mainloop::drain();
    EXPECT_EQ(watched.item->status(), Status::unknown) << "loading waits for a player";

    auto player = Player::make(watched.item);
    ASSERT_TRUE(mediatest::waitUntil([&] { return watched.settled(); }));

    EXPECT_EQ(watched.item->status(), Status::readyToPlay);
    EXPECT_EQ(watched.changes,
              (std::vector<StatusChange>{{Status::unknown, Status::readyToPlay, true}}));
    EXPECT_FALSE(watched.item->error());
    EXPECT_NEAR(watched.item->duration(), 2.0, 0.05);
    EXPECT_EQ(watched.item->asset()->url(), url);
    EXPECT_EQ(watched.item->asset()->loadStatus(), media::URLAsset::LoadStatus::loaded);
}

TEST(PlayerItem, FailsWithTheReason) {
    struct Case {
        const char* name;
        std::string url;
        std::string reason;
    };
    const auto text = mediatest::makeTextFile("note.mp4");
    const auto audioOnly =
        mediatest::runFfmpeg("tone.m4a", "-f lavfi -i sine=frequency=440:duration=1 {out}");
    // A loopback port with nobody listening gives a refused connection at once instead of a
    // timeout.
    const auto closedPort = std::to_string(testsupport::unusedLoopbackPort());
    const Case cases[] = {
        {"not a video", mediatest::fileUrl(text).absoluteString(), "Invalid data"},
        {"no video track", mediatest::fileUrl(audioOnly).absoluteString(), "no video track"},
        {"missing file", mediatest::fileUrl(text.parent_path() / "gone.mp4").absoluteString(),
         "No such file"},
        {"nobody listening", "http://127.0.0.1:" + closedPort + "/clip.mp4", "Connection refused"},
        {"unsupported scheme", "rtsp://127.0.0.1/clip", "cannot open \"rtsp\" addresses"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto url = foundation::Url::parse(testCase.url);
        ASSERT_TRUE(url);
        WatchedItem watched(PlayerItem::make(*url));
        // The player has to live through the wait, because loading starts only once the item has a
        // player.
        auto player = Player::make(watched.item);
        ASSERT_TRUE(mediatest::waitUntil([&] { return watched.settled(); }));

        // The history has exactly one change, from unknown straight to failed, delivered on the
        // main thread.
        EXPECT_EQ(watched.changes,
                  (std::vector<StatusChange>{{Status::unknown, Status::failed, true}}));
        ASSERT_TRUE(watched.item->error());
        EXPECT_NE(watched.item->error()->description.find(testCase.reason), std::string::npos)
            << watched.item->error()->description;
        // A failed item reports zero duration.
        EXPECT_EQ(watched.item->duration(), 0);
    }
}

} // namespace
