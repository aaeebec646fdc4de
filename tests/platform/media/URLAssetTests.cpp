/*
 * Tests that URLAsset loads a movie's duration and track details, and that it reports the reason
 * when it cannot. loadedAsset loads each asset through loadValuesAsynchronously and checks that
 * the completion ran on the main thread. It also checks that the ReleaseWitness copy the
 * completion captured was never released off the main thread. Table cases made by the encoder then
 * check track kinds in order, natural size, frame rate and transform, or the failed status, error
 * text and empty track list.
 */
#include "MediaTestSupport.h"
#include "dispatch/Queue.h"
#include "media/URLAsset.h"
#include "support/ReleaseWitness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using graphics::AffineTransform;
using graphics::Size;
using media::MediaType;
using media::URLAsset;

// Loads as a screen would: the completion, which may hold the screen, is answered and released
// on the main thread only.
std::shared_ptr<URLAsset> loadedAsset(const foundation::Url& url) {
    auto asset = URLAsset::make(url);
    bool completed = false;
    bool onMainThread = false;
    // The witness is copied into the completion, so its release shows up in releasesOffMain.
    const testsupport::ReleaseWitness screen;
    asset->loadValuesAsynchronously([&, screen] {
        completed = true;
        onMainThread = dispatch::isMainThread();
    });
    EXPECT_TRUE(mediatest::waitUntil([&] { return completed; }));
    EXPECT_TRUE(onMainThread);
    // Waits for queued work to settle before counting, so the completion's copy has been released
    // by then.
    EXPECT_TRUE(testsupport::waitUntilSettled());
    EXPECT_EQ(screen.releasesOffMain(), 0);
    return asset;
}

TEST(URLAsset, LoadsTheTracksOfAMovie) {
    struct Case {
        const char* name;
        std::string ffmpegArguments;
        std::vector<MediaType> mediaTypes;
        Size naturalSize;
        double frameRate;
        AffineTransform transform;
    };
    // The shared video source; each case appends its own output options.
    const std::string pattern = "-f lavfi -i testsrc=size=320x240:rate=25:duration=2 ";
    // The rotated case copies this file's streams unchanged and only adds rotate metadata. So its
    // stored size stays 320x240 and only the transform differs.
    const auto plain = mediatest::makeTestPattern("source.mp4");
    // The resized case's expected 160x120 and 30 frames per second follow from its -s 160x120 and
    // -r 30 options.
    const Case cases[] = {
        {"plain", pattern + "-pix_fmt yuv420p {out}", {MediaType::video}, {320, 240}, 25, {}},
        {"resized",
         pattern + "-pix_fmt yuv420p -r 30 -s 160x120 {out}",
         {MediaType::video},
         {160, 120},
         30,
         {}},
        // The stored picture keeps its size; the container's matrix turns it a quarter.
        {"rotated",
         "-i '" + plain.string() + "' -c copy -metadata:s:v rotate=90 {out}",
         {MediaType::video},
         {320, 240},
         25,
         {0, -1, 1, 0, 0, 0}},
        {"with sound",
         pattern + "-f lavfi -i sine=frequency=440:duration=2 -pix_fmt yuv420p -shortest {out}",
         {MediaType::video, MediaType::audio},
         {320, 240},
         25,
         {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto path =
            mediatest::runFfmpeg(std::string(testCase.name) + ".mp4", testCase.ffmpegArguments);
        auto asset = loadedAsset(mediatest::fileUrl(path));

        ASSERT_EQ(asset->loadStatus(), URLAsset::LoadStatus::loaded);
        EXPECT_NEAR(asset->duration(), 2.0, 0.05);
        std::vector<MediaType> types;
        for (const auto& track : asset->tracks())
            types.push_back(track.mediaType);
        EXPECT_EQ(types, testCase.mediaTypes);
        const auto video = asset->tracks(MediaType::video);
        // Every case has exactly one video track, even the one with sound.
        ASSERT_EQ(video.size(), 1u);
        EXPECT_EQ(video[0].naturalSize, testCase.naturalSize);
        EXPECT_NEAR(video[0].nominalFrameRate, testCase.frameRate, 0.01);
        EXPECT_EQ(video[0].preferredTransform, testCase.transform);
    }
}

TEST(URLAsset, FailsToLoadWithTheReason) {
    struct Case {
        const char* name;
        std::string url;
        std::string reason;
    };
    const auto text = mediatest::makeTextFile("note.mp4");
    // Each case pairs an address with a piece of the expected error description. Two fail on the
    // file's contents or absence, and two on a scheme the asset cannot open.
    const Case cases[] = {
        {"not a video", mediatest::fileUrl(text).absoluteString(), "Invalid data"},
        {"missing file", mediatest::fileUrl(text.parent_path() / "gone.mp4").absoluteString(),
         "No such file"},
        {"other scheme", "ftp://127.0.0.1/clip.mp4", "cannot open \"ftp\" addresses"},
        {"custom scheme without a loader delegate", "clips://media/clip.mp4",
         "cannot open \"clips\" addresses"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto url = foundation::Url::parse(testCase.url);
        ASSERT_TRUE(url);
        auto asset = loadedAsset(*url);

        EXPECT_EQ(asset->loadStatus(), URLAsset::LoadStatus::failed);
        ASSERT_TRUE(asset->error());
        EXPECT_NE(asset->error()->description.find(testCase.reason), std::string::npos)
            << asset->error()->description;
        // A failed asset exposes no tracks.
        EXPECT_TRUE(asset->tracks().empty());
    }
}

} // namespace
