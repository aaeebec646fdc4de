// The options sheet's conversions and saves checked with the real tools; slow under the thread
// sanitizer, so they run in the plain test build only.

#include "OptionsFixture.h"
#include "Varnelo/media/LivePhoto.h"
#include "dispatch/MainLoop.h"
#include "foundation/Sandbox.h"
#include "photos/PhotoLibrary.h"
#include "platform/imageio/MediaFixtures.h"
#include "services/ProgressOverlay.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <future>

namespace detailtest {
namespace {

using services::ProgressOverlayKind;
using services::ProgressOverlayState;
using testsupport::commandOutput;
using varnelo::Content;
using varnelo::GifOptionsViewController;

// Expected message forms, built with the same prefixes messageText adds.
const std::string saved =
    std::string("success: ") + GifOptionsViewController::livePhotoSavedMessage;
const std::string failed = std::string("error: ") + GifOptionsViewController::failureMessage;

// Single quotes keep a path that contains spaces as one shell argument.
std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

std::string exiftool(const std::string& arguments, const std::filesystem::path& path) {
    return commandOutput("exiftool " + arguments + " " + quoted(path));
}

std::string probe(const std::string& arguments, const std::filesystem::path& path) {
    // -v error keeps warnings out of the output, and csv=p=0 prints bare comma-separated values,
    // such as "160,120\n" for width and height.
    return commandOutput("ffprobe -v error -of csv=p=0 " + arguments + " " + quoted(path));
}

// Rising fractions without text, one display per frame read, each run ending in its message.
void expectRunsOfProgressThenSaved(const std::vector<ProgressOverlayState>& displays, int runs) {
    // ended counts messages; last holds the latest fraction of the run under way and drops back to
    // 0 after each message.
    int ended = 0;
    double last = 0;
    for (const auto& display : displays) {
        if (display.kind == ProgressOverlayKind::progress) {
            EXPECT_FALSE(display.status);
            // The fraction must rise strictly within a run: if two runs interleaved, a second
            // run's low fraction would follow a higher one and fail here.
            EXPECT_GT(display.progress, last) << "progress of one run at a time";
            last = display.progress;
        } else {
            EXPECT_EQ(messageText(display), saved);
            // A last above 0 proves that at least one progress display came before this message.
            EXPECT_GT(last, 0) << "a run shows progress before its message";
            ++ended;
            last = 0;
        }
    }
    EXPECT_EQ(ended, runs);
}

// Checks that the asset is one Live Photo whose still and movie share their identifier.
void expectLivePhotoAsset(const photos::Asset& asset, int width, int height) {
    // Exactly two resources: the still and its paired movie.
    ASSERT_EQ(asset.resources.size(), 2u);
    const auto* still = asset.resource(photos::AssetResourceType::photo);
    const auto* movie = asset.resource(photos::AssetResourceType::pairedVideo);
    ASSERT_TRUE(still && movie);
    const std::string identifier = exiftool("-s3 -MediaGroupUUID", still->file);
    EXPECT_EQ(identifier.size(), 37u) << identifier;
    // The movie's content identifier must equal the still's group identifier exactly as the
    // command printed it.
    EXPECT_EQ(exiftool("-s3 -Keys:ContentIdentifier", movie->file), identifier);
    const std::string size = std::to_string(width) + "," + std::to_string(height) + "\n";
    // Only video streams are listed for the movie, so the output must be the single line of its
    // picture size.
    EXPECT_EQ(probe("-select_streams v -show_entries stream=width,height", movie->file), size);
    EXPECT_EQ(probe("-show_entries stream=width,height", still->file), size);
}

class LivePhotoAction : public OptionsSheet {
protected:
    // The sheet opens over a catalogue item, and then its asset is swapped for the given file, so
    // a tap converts that file.
    std::shared_ptr<GifOptionsViewController> sheetFor(const std::filesystem::path& movie) {
        auto sheet = openSheet(sizedItem("151", "201"));
        sheet->setAsset(media::URLAsset::make(foundation::Url::fileUrl(movie)));
        return sheet;
    }

    // Taps Live Photo on a sheet playing the movie: one run, one Live Photo of that size.
    void convertsToOneLivePhoto(const std::filesystem::path& movie, int width, int height) {
        const auto sheet = sheetFor(movie);
        tapAction(*sheet, GifOptionsViewController::livePhotoAction);
        // finishWork lets the run's delay pass and waits for the save before the displays and
        // assets are read.
        finishWork();
        expectRunsOfProgressThenSaved(displays(), 1);
        const auto assets = newAssets();
        ASSERT_EQ(assets.size(), 1u);
        expectLivePhotoAsset(assets[0], width, height);
    }
};

TEST_F(LivePhotoAction, TurnsThePlayingVideoIntoOneLivePhoto) {
    const Content gif = catalogueItem();
    const auto sheet = openSheet(gif);
    // The playing video must be a local file; a streamed address fails, as
    // AStreamedVideoIsNotConverted shows.
    ASSERT_TRUE(sheet->asset() && sheet->asset()->url().isFileUrl());
    tapAction(*sheet, GifOptionsViewController::livePhotoAction);
    finishWork();

    expectRunsOfProgressThenSaved(displays(), 1);
    const auto assets = newAssets();
    ASSERT_EQ(assets.size(), 1u);
    const std::string size = probe("-show_entries stream=width,height",
                                   std::filesystem::path(sheet->asset()->url().path()));
    // size reads "W,H\n": the text before the comma is the width, and stoi stops at the newline
    // after the height.
    const auto comma = size.find(',');
    expectLivePhotoAsset(assets[0], std::stoi(size.substr(0, comma)),
                         std::stoi(size.substr(comma + 1)));
    // Exactly one event, carrying the item's title.
    EXPECT_EQ(eventsNamed(GifOptionsViewController::livePhotoEvent),
              (std::vector<services::AnalyticsEvent>{
                  {GifOptionsViewController::livePhotoEvent, {{"gif_title", *gif.title}}}}));
}

TEST_F(LivePhotoAction, ConvertsAnOddSizedSourceCroppedByAPixel) {
    const auto odd = testsupport::makeMedia(
        "odd.mp4", "-f lavfi -i testsrc=size=201x151:rate=30:duration=1 -pix_fmt yuv444p "
                   "-c:v libx264");
    // A 201x151 source loses one column and one row, so both the still and the movie come out at
    // 200x150.
    convertsToOneLivePhoto(odd, 200, 150);
}

TEST_F(LivePhotoAction, TwoTapsMakeTwoLivePhotosOneAfterTheOther) {
    const auto sheet = openSheet(catalogueItem());
    tapAction(*sheet, GifOptionsViewController::livePhotoAction);
    // The second tap comes before the first run ends, so it waits its turn.
    tapAction(*sheet, GifOptionsViewController::livePhotoAction);
    // Closing the sheet stops neither.
    ASSERT_TRUE(driver->tap(*sheet->exitButton()));
    finishWork();
    // Two events, two runs that did not interleave, and two assets.
    EXPECT_EQ(eventsNamed(GifOptionsViewController::livePhotoEvent).size(), 2u);
    expectRunsOfProgressThenSaved(displays(), 2);
    EXPECT_EQ(newAssets().size(), 2u);
}

TEST_F(LivePhotoAction, UnderLimitedAccessThePairIsSavedAllTheSame) {
    const auto source = testsupport::makeMedia(
        "limited.mp4", "-f lavfi -i testsrc=size=160x120:rate=30:duration=1 -c:v libx264");
    // The photos access reads as limited for the rest of this case.
    testsupport::ScopedEnv limited("VARNELO_PHOTOS_ACCESS", "limited");
    convertsToOneLivePhoto(source, 160, 120);
}

TEST_F(LivePhotoAction, AFailedConversionGivesItsTurnToTheOneWaiting) {
    const auto notAMovie = testsupport::caseFolder() / "not-a-movie.mp4";
    // Bytes that no tool reads as video, so the first conversion fails.
    testsupport::writeBytes(notAMovie, "not a movie");
    const auto movie = testsupport::makeMedia(
        "waiting.mp4", "-f lavfi -i testsrc=size=160x120:rate=30:duration=1 -c:v libx264");
    const auto sheet = sheetFor(notAMovie);
    // The library's queue answers both taps only once both are made, so the second run is
    // surely waiting its turn when the first fails.
    std::promise<void> answer;
    // The blocking task waits on the promise; share() gives a copyable handle the lambda can hold.
    photos::PhotoLibrary::shared().queue().async(
        [held = answer.get_future().share()] { held.wait(); });
    tapAction(*sheet, GifOptionsViewController::livePhotoAction);
    // The asset is swapped between the taps, so the second run converts the real movie.
    sheet->setAsset(media::URLAsset::make(foundation::Url::fileUrl(movie)));
    tapAction(*sheet, GifOptionsViewController::livePhotoAction);
    answer.set_value();
    // Returns once an empty block has run on the queue after the released task.
    photos::PhotoLibrary::shared().queue().sync([] {});
    finishWork();

    const auto shown = displays();
    ASSERT_FALSE(shown.empty());
    // The failing run shows only its error, with no progress before it.
    EXPECT_EQ(messageText(shown.front()), failed) << "the first run's error comes first";
    // What follows must be exactly one run of progress ending in the saved message.
    expectRunsOfProgressThenSaved({shown.begin() + 1, shown.end()}, 1);
    const auto assets = newAssets();
    ASSERT_EQ(assets.size(), 1u);
    expectLivePhotoAsset(assets[0], 160, 120);
}

TEST_F(LivePhotoAction, APairWithoutALivePhotoObjectIsStillSaved) {
    const auto source = testsupport::makeMedia(
        "plain.mp4", "-f lavfi -i testsrc=size=160x120:rate=30:duration=1 -c:v libx264");
    std::optional<varnelo::LivePhotoResources> pair;
    bool done = false;
    // Makes the pair directly, with no sheet and no Live Photo object, so the save path is driven
    // on its own.
    varnelo::LivePhoto::generate(std::nullopt, foundation::Url::fileUrl(source), nullptr,
                                 [&](auto, std::optional<varnelo::LivePhotoResources> made) {
                                     pair = std::move(made);
                                     done = true;
                                 });
    // Pumps the main loop until the completion has run, and fails the case if the hang ceiling
    // passes first.
    ASSERT_TRUE(dispatch::mainloop::runUntil([&] { return done; }, testsupport::hangCeiling));
    ASSERT_TRUE(pair);
    // With a null controller, the saved message and the asset must come from the pair alone.
    GifOptionsViewController::conversionFinished(nullptr, pair);
    finishWork();
    EXPECT_EQ(messages(), std::vector<std::string>{saved});
    const auto assets = newAssets();
    ASSERT_EQ(assets.size(), 1u);
    expectLivePhotoAsset(assets[0], 160, 120);
}

TEST_F(LivePhotoAction, AStreamedVideoIsNotConverted) {
    const Content gif = catalogueItem();
    const auto sheet = openSheet(gif);
    // The sheet now plays the remote mp4 address rather than a local file.
    sheet->setAsset(media::URLAsset::make(*foundation::Url::parse(*gif.images->original->mp4)));
    tapAction(*sheet, GifOptionsViewController::livePhotoAction);
    finishWork();
    // A remote address yields only the failure message and adds no asset.
    EXPECT_EQ(messages(), std::vector<std::string>{failed});
    EXPECT_TRUE(newAssets().empty());
}

TEST_F(OptionsSheet, TheKeptMp4IsAMovieTheToolsRead) {
    const Content gif = catalogueItem();
    const auto sheet = openSheet(gif);
    tapAction(*sheet, GifOptionsViewController::downloadMp4Action);
    finishWork();
    // The download is kept in the documents folder under the item's id, so an id "x1" would give
    // x1.mp4.
    const auto kept = foundation::Sandbox::documentsDirectory() / (*gif.id + ".mp4");
    // ffprobe must read the file and name its video codec h264.
    EXPECT_EQ(probe("-select_streams v -show_entries stream=codec_name", kept), "h264\n");
}

} // namespace
} // namespace detailtest
