/*
 * Checks LivePhoto::generate and LivePhoto::saveToLibrary end to end by converting generated
 * movies and reading the JPEG and MOV pair back with exiftool, ffprobe and ffmpeg. start feeds the
 * progress and completion callbacks into a shared Outcome under a mutex, because progress arrives
 * off the main thread while completion is expected on it. convert runs the main loop until
 * completion, then drains it to catch a second completion. Cases compare pixels by PSNR, check the
 * tags that tie the pair together, and count only the files new to the working folder, which
 * persists across cases. Failure cases expect an empty folder diff and a completion with neither a
 * pair nor a Live Photo.
 */
#include "Varnelo/media/LivePhoto.h"
#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "foundation/Console.h"
#include "foundation/Sandbox.h"
#include "media/LibavLog.h"
#include "platform/imageio/MediaFixtures.h"
#include "platform/media/MovieFixtures.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

using movietest::probe;
using movietest::quoted;
using testsupport::commandOutput;
using varnelo::LivePhoto;
using varnelo::LivePhotoResources;

namespace {

// What one conversion reported.
struct Outcome {
    // Fractions in the order they were reported.
    std::vector<double> progress;
    // ORed, so a single report on the main thread is enough to set it.
    bool progressOnMainThread = false;
    bool completed = false;
    // Holds only the last completion's thread, which is the only one when completions is 1.
    bool completedOnMainThread = false;
    int completions = 0;
    std::shared_ptr<const photos::LivePhoto> livePhoto;
    std::optional<LivePhotoResources> resources;
    // Shared between conversions: which one each progress report came from, in order.
    std::shared_ptr<std::vector<int>> sequence;
    // Copied into sequence by each report; left 0 where a case does not compare conversions.
    int tag = 0;
};

// Starts a conversion whose reports land in the outcome; `done` turns true at its completion.
void start(const std::optional<std::filesystem::path>& image, const foundation::Url& video,
           std::shared_ptr<Outcome> outcome, std::shared_ptr<std::mutex> mutex) {
    // Without an image the conversion takes its own key frame; a given path is passed on as a file
    // URL.
    std::optional<foundation::Url> imageUrl;
    if (image)
        imageUrl = foundation::Url::fileUrl(*image);
    LivePhoto::generate(
        imageUrl, video,
        [outcome, mutex](double fraction) {
            // Callbacks run on threads other than the waiting main loop, so every write here and
            // every read in the waiting predicate takes the same mutex.
            std::lock_guard lock(*mutex);
            outcome->progress.push_back(fraction);
            if (outcome->sequence)
                outcome->sequence->push_back(outcome->tag);
            outcome->progressOnMainThread |= dispatch::isMainThread();
        },
        [outcome, mutex](std::shared_ptr<const photos::LivePhoto> livePhoto,
                         std::optional<LivePhotoResources> resources) {
            std::lock_guard lock(*mutex);
            // Assigned rather than ORed, because exactly one completion is expected.
            outcome->completedOnMainThread = dispatch::isMainThread();
            outcome->livePhoto = std::move(livePhoto);
            outcome->resources = std::move(resources);
            outcome->completed = true;
            ++outcome->completions;
        });
}

Outcome convert(const foundation::Url& video,
                const std::optional<std::filesystem::path>& image = std::nullopt) {
    auto outcome = std::make_shared<Outcome>();
    auto mutex = std::make_shared<std::mutex>();
    start(image, video, outcome, mutex);
    // The main loop is spun until the completion shows or the limit of 120 runs out; the result is
    // only an EXPECT, so a timeout still returns the outcome as it stands.
    EXPECT_TRUE(dispatch::mainloop::runUntil(
        [&] {
            std::lock_guard lock(*mutex);
            return outcome->completed;
        },
        120));
    // A second completion would be queued by now.
    dispatch::mainloop::drain();
    std::lock_guard lock(*mutex);
    EXPECT_EQ(outcome->completions, 1);
    // Copied under the lock, so later callbacks cannot change what the case inspects.
    return *outcome;
}

Outcome convert(const std::filesystem::path& video,
                const std::optional<std::filesystem::path>& image = std::nullopt) {
    return convert(foundation::Url::fileUrl(video), image);
}

std::filesystem::path workingFolder() {
    // The converter writes pairs and spare key photos here, inside the sandbox's caches directory.
    return foundation::Sandbox::cachesDirectory() / "com.varnelo.LivePhoto";
}

std::vector<std::string> sortedNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    // A folder that does not exist gives an empty list, so a case run after the folder was removed
    // still works; the sorted result is what set_difference needs.
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The working folder lasts for the whole program, so a case looks only at what appeared in it
// since `before`, not at what earlier cases (or an earlier run of itself) left there.
std::vector<std::string> namesAddedSince(const std::filesystem::path& folder,
                                         const std::vector<std::string>& before) {
    const auto now = sortedNames(folder);
    std::vector<std::string> added;
    // Both lists are sorted, so this yields names present now but absent before; names that
    // disappeared are not counted.
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                        std::back_inserter(added));
    return added;
}

std::string exiftool(const std::string& arguments, const std::filesystem::path& path) {
    return commandOutput("exiftool " + arguments + " " + quoted(path));
}

// The picture ffmpeg shows at the time, turned upright, in RGBA.
std::vector<uint8_t> frameAt(const std::filesystem::path& movie, double seconds) {
    // select keeps frames with t >= seconds - 0.001, and -frames:v 1 takes the first of them, so
    // the margin stops a frame stamped exactly at the time from being missed by to_string's
    // rounding; seconds 1.0 gives gte(t,0.999000).
    const std::string raw = commandOutput(
        "ffmpeg -nostdin -v error -i " + quoted(movie) + " -vf select='gte(t\\," +
        std::to_string(seconds - 0.001) + ")' -frames:v 1 -f rawvideo -pix_fmt rgba -");
    return {raw.begin(), raw.end()};
}

// A lossless copy of the movie's top-left width × height pixels.
std::filesystem::path croppedCopy(const std::filesystem::path& movie, int width, int height) {
    // Crops from origin 0:0, like dropping a last column or row, and writes lossless FFV1 into
    // .mkv so the comparison suffers no second lossy encoding.
    return testsupport::makeMedia(movie.stem().string() + "-cropped.mkv",
                                  "-i " + quoted(movie) + " -vf crop=" + std::to_string(width) +
                                      ":" + std::to_string(height) + ":0:0 -c:v ffv1");
}

std::vector<uint8_t> jpegPixels(const std::filesystem::path& jpeg) {
    return testsupport::ffmpegRgba(jpeg);
}

// Checks the pair as the platform's tools read it; returns the shared identifier.
std::string expectValidPair(const LivePhotoResources& pair) {
    // Both files must share one 36-character stem, the identifier, and sit in the working folder.
    const auto image = std::filesystem::path(pair.pairedImage.path());
    const auto movie = std::filesystem::path(pair.pairedVideo.path());
    const std::string identifier = image.stem().string();
    EXPECT_EQ(identifier.size(), 36u);
    EXPECT_EQ(movie.stem().string(), identifier);
    EXPECT_EQ(image.extension(), ".jpg");
    EXPECT_EQ(movie.extension(), ".mov");
    EXPECT_EQ(image.parent_path(), workingFolder());
    EXPECT_EQ(movie.parent_path(), workingFolder());

    EXPECT_EQ(exiftool("-s3 -MediaGroupUUID", image), identifier + "\n");
    // MediaGroupUUID must be the only maker-note tag the still carries.
    EXPECT_EQ(exiftool("-a -s -s -MakerNotes:all", image), "MediaGroupUUID: " + identifier + "\n");
    EXPECT_EQ(exiftool("-s3 -Keys:ContentIdentifier", movie), identifier + "\n");
    // -ee reads the embedded timed metadata, whose still-image time must be 0.
    EXPECT_EQ(exiftool("-ee -s3 -StillImageTime", movie), "0\n");
    // probe prints the fields comma-separated: the four-character major brand qt padded with
    // spaces, then the identifier.
    EXPECT_EQ(probe("-show_entries format_tags=major_brand,com.apple.quicktime.content.identifier",
                    movie),
              "qt  ," + identifier + "\n");
    // The movie's data stream must carry the mebx codec tag.
    EXPECT_EQ(probe("-select_streams d -show_entries stream=codec_tag_string", movie), "mebx\n");
    return identifier;
}

// The Live Photo is the final one made from the pair: the whole still, not a small stand-in.
void expectLivePhotoOfPair(const std::shared_ptr<const photos::LivePhoto>& livePhoto,
                           const LivePhotoResources& pair, graphics::Size size) {
    // ASSERT returns early from this void helper, skipping the checks that would dereference a
    // missing Live Photo.
    ASSERT_TRUE(livePhoto);
    EXPECT_EQ(livePhoto->imageFileUrl(), pair.pairedImage);
    EXPECT_EQ(livePhoto->videoFileUrl(), pair.pairedVideo);
    EXPECT_EQ(livePhoto->assetIdentifier(),
              std::filesystem::path(pair.pairedImage.path()).stem().string());
    // Both the reported size and the decoded image's pixel dimensions must equal the full still's.
    EXPECT_EQ(livePhoto->size(), size);
    EXPECT_EQ(livePhoto->image()->pixelWidth(), int(size.width));
    EXPECT_EQ(livePhoto->image()->pixelHeight(), int(size.height));
}

} // namespace

TEST(LivePhoto, TurnsAVideoIntoAPairTheToolsRecognise) {
    const auto source = movietest::testPattern("clip.mp4");
    const auto before = sortedNames(workingFolder());
    const auto outcome = convert(source);

    ASSERT_TRUE(outcome.completed);
    EXPECT_TRUE(outcome.completedOnMainThread);
    ASSERT_TRUE(outcome.resources);
    const auto identifier = expectValidPair(*outcome.resources);
    expectLivePhotoOfPair(outcome.livePhoto, *outcome.resources, {320, 240});
    const auto movie = std::filesystem::path(outcome.resources->pairedVideo.path());

    // One frame at half of the video.
    EXPECT_EQ(probe("-select_streams d -show_entries stream=start_time,duration", movie),
              "1.000000,0.040000\n");
    // The 2 s pattern at 25 fps must give 50 H.264 frames at the source's 320x240.
    EXPECT_EQ(
        probe("-select_streams v -show_entries stream=codec_name,width,height,nb_frames", movie),
        "h264,320,240,50\n");
    // A PSNR of at least 40 over all pictures means re-encoding kept the movie close to its
    // source.
    EXPECT_GE(testsupport::psnr(movietest::allPictures(movie), movietest::allPictures(source)), 40);

    // Progress: once per frame, frames ÷ the estimate (2 s × 25), off the main thread.
    ASSERT_EQ(outcome.progress.size(), 50u);
    for (std::size_t i = 0; i < outcome.progress.size(); ++i)
        EXPECT_DOUBLE_EQ(outcome.progress[i], (i + 1) / 50.0);
    EXPECT_FALSE(outcome.progressOnMainThread);

    // The key photo is the frame halfway, kept beside the pair under a name of its own.
    const auto image = std::filesystem::path(outcome.resources->pairedImage.path());
    // Compared with the source's frame at 1.0 s, half of its 2 s.
    EXPECT_GT(testsupport::psnr(jpegPixels(image), frameAt(source, 1.0)), 30);
    const auto files = namesAddedSince(workingFolder(), before);
    // Three new files, two named after the identifier, show that the third is the key photo's own
    // copy.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [&](const auto& name) { return name.starts_with(identifier); }),
              2);
}

TEST(LivePhoto, KeepsSoundTransformAndPicturesOfEachKindOfSource) {
    struct Case {
        const char* name;
        const char* ffmpegArguments;
        bool turned;
        int keyPhotoWidth;
        int keyPhotoHeight;
    };
    const Case cases[] = {
        {"with-sound.mp4", "-f lavfi -i sine=frequency=440:duration=2 -c:a aac", false, 320, 240},
        {"b-frames.mp4", "-c:v libx264 -bf 3", false, 320, 240},
        {"turned.mp4", "", true, 240, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The turned source comes from its own helper; its key photo is expected at the upright
        // size, 240x320.
        const auto source = c.turned ? movietest::turnedTestPattern(c.name)
                                     : movietest::testPattern(c.name, c.ffmpegArguments);
        const auto outcome = convert(source);
        ASSERT_TRUE(outcome.resources);
        expectValidPair(*outcome.resources);
        expectLivePhotoOfPair(outcome.livePhoto, *outcome.resources,
                              {double(c.keyPhotoWidth), double(c.keyPhotoHeight)});
        const auto movie = std::filesystem::path(outcome.resources->pairedVideo.path());
        const auto image = std::filesystem::path(outcome.resources->pairedImage.path());

        // The movie's sound digest must match the source's, so the audio track survives the
        // conversion.
        EXPECT_EQ(movietest::soundDigest(movie), movietest::soundDigest(source));
        const std::string matrix = "-select_streams v -show_entries stream_side_data=displaymatrix";
        // The rotation carried as display-matrix side data must equal the source's.
        EXPECT_EQ(probe(matrix, movie), probe(matrix, source));
        EXPECT_GE(testsupport::psnr(movietest::allPictures(movie), movietest::allPictures(source)),
                  40);
        EXPECT_EQ(exiftool("-s3 -ImageWidth -ImageHeight", image),
                  std::to_string(c.keyPhotoWidth) + "\n" + std::to_string(c.keyPhotoHeight) + "\n");
    }
}

// Each source is a case of its own: a conversion takes seconds under the sanitizers.
struct SourceCase {
    const char* file;
    const char* size;
    const char* encoding;
    int width;
    int height;
};

class LivePhotoOfAnySource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(LivePhotoOfAnySource, ConvertsDroppingAnOddLastColumnOrRow) {
    const SourceCase& c = GetParam();
    // A one-second, 30 fps test source at the case's size and encoding.
    const auto source =
        testsupport::makeMedia(c.file, std::string("-f lavfi -i testsrc=size=") + c.size +
                                           ":rate=30:duration=1 " + c.encoding);
    const auto before = sortedNames(workingFolder());
    const auto outcome = convert(source);
    ASSERT_TRUE(outcome.resources);
    const auto identifier = expectValidPair(*outcome.resources);
    expectLivePhotoOfPair(outcome.livePhoto, *outcome.resources,
                          {double(c.width), double(c.height)});
    const auto movie = std::filesystem::path(outcome.resources->pairedVideo.path());
    const auto image = std::filesystem::path(outcome.resources->pairedImage.path());
    const auto size = std::to_string(c.width) + "," + std::to_string(c.height);
    EXPECT_EQ(probe("-select_streams v -show_entries stream=codec_name,width,height", movie),
              "h264," + size + "\n");
    EXPECT_EQ(exiftool("-s3 -ImageWidth -ImageHeight", image),
              std::to_string(c.width) + "\n" + std::to_string(c.height) + "\n");

    // The movie keeps the source's pixels, cut and not squeezed; the still is its frame.
    EXPECT_GE(testsupport::psnr(movietest::allPictures(movie),
                                movietest::allPictures(croppedCopy(source, c.width, c.height))),
              40);
    // Compared with the output movie's frame at 0.5 s, half of the one-second source, because the
    // movie is already cropped.
    EXPECT_GT(testsupport::psnr(jpegPixels(image), frameAt(movie, 0.5)), 30);
    const auto files = namesAddedSince(workingFolder(), before);
    EXPECT_EQ(files.size(), 3u);
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [&](const auto& name) { return name.starts_with(identifier); }),
              2);
}

// An odd dimension loses its last column or row: 201x151 gives 200x150, 321x240 and 320x241 give
// 320x240, and 4:2:2 at 320x239 gives 320x238; the even source keeps its size. Each instance is
// named after the file's stem, such as odd444.
INSTANTIATE_TEST_SUITE_P(
    Sizes, LivePhotoOfAnySource,
    ::testing::Values(
        SourceCase{"odd444.mp4", "201x151", "-pix_fmt yuv444p -c:v libx264", 200, 150},
        SourceCase{"oddHeight422.mp4", "320x239", "-pix_fmt yuv422p -c:v libx264", 320, 238},
        SourceCase{"oddRgb.mp4", "201x151", "-pix_fmt rgb24 -c:v libx264rgb", 200, 150},
        SourceCase{"oddWidth420.mkv", "321x240", "-pix_fmt yuv420p -c:v ffv1", 320, 240},
        SourceCase{"oddHeight420.mkv", "320x241", "-pix_fmt yuv420p -c:v ffv1", 320, 240},
        SourceCase{"even444.mp4", "320x240", "-pix_fmt yuv444p -c:v libx264", 320, 240}),
    [](const auto& info) { return std::filesystem::path(info.param.file).stem().string(); });

TEST(LivePhoto, AOneFrameVideoGivesAMovieThatShowsItsFrame) {
    // A single 320x240 frame at 25 fps.
    const auto source = testsupport::makeMedia(
        "one-frame.mp4", "-f lavfi -i testsrc=size=320x240:rate=25 -frames:v 1 -pix_fmt yuv420p");
    const auto outcome = convert(source);
    ASSERT_TRUE(outcome.resources);
    expectValidPair(*outcome.resources);
    const auto movie = std::filesystem::path(outcome.resources->pairedVideo.path());
    // The frame lasts its source's 1/25 s, and the edit list shows it.
    EXPECT_EQ(probe("-count_frames -select_streams v -show_entries stream=nb_read_frames", movie),
              "1\n");
    EXPECT_EQ(probe("-select_streams v -show_entries stream=duration", movie), "0.040000\n");
}

TEST(LivePhoto, WithTheAppsLibavLevelAConversionWritesNoLibavNotes) {
    // The libav log level is process-wide, so the cases that run after this one in the binary keep
    // it too.
    media::limitLibavLogToErrors();
    EXPECT_EQ(av_log_get_level(), AV_LOG_ERROR);
    // libav writes its log to standard error, which is captured for the whole conversion.
    testsupport::StderrCapture stderrText;
    const auto outcome = convert(movietest::testPattern("quiet.mp4"));
    ASSERT_TRUE(outcome.livePhoto);
    const auto written = stderrText.text();
    // Neither the encoder's banner nor a probe's refusal of the still.
    for (const char* note : {"x264 [info]", "264 - core", "not on whitelist"})
        EXPECT_EQ(written.find(note), std::string::npos) << note << " in:\n" << written;
}

TEST(LivePhoto, TakesTheKeyPhotoAtTheSourcesStillImageTime) {
    const auto plain = movietest::testPattern("marked.mp4");
    // The copy carries a still-image-time marker at 0.4 s and an identifier from an earlier
    // pairing.
    const auto marked = movietest::copyWithStillImageTime(plain, "EARLIER-PAIR", 0.4);
    const auto outcome = convert(marked);
    ASSERT_TRUE(outcome.resources);
    const auto image = jpegPixels(outcome.resources->pairedImage.path());
    const double atMarker = testsupport::psnr(image, frameAt(plain, 0.4));
    EXPECT_GT(atMarker, 30);
    // Beating the 1.0 s frame by more than 5 dB shows that the marker, not the halfway default,
    // chose the frame.
    EXPECT_GT(atMarker, testsupport::psnr(image, frameAt(plain, 1.0)) + 5);
}

TEST(LivePhoto, UsesAGivenStillWithoutTakingAFrame) {
    // A 320x240 gradient PNG, the same size as the movie.
    const auto still = testsupport::makeMedia(
        "still.png", "-f lavfi -i gradients=size=320x240,format=rgb24 -frames:v 1");
    const auto source = movietest::testPattern("given.mp4");
    const auto before = sortedNames(workingFolder());
    const auto outcome = convert(source, still);
    ASSERT_TRUE(outcome.resources);
    expectValidPair(*outcome.resources);
    // Two new files rather than three: with a given still, no separate key photo is kept.
    EXPECT_EQ(namesAddedSince(workingFolder(), before).size(), 2u);
    // Over 35 dB against the given still's own pixels shows it was used as the key photo, not a
    // frame of the movie.
    EXPECT_GT(testsupport::psnr(jpegPixels(outcome.resources->pairedImage.path()),
                                testsupport::ffmpegRgba(still)),
              35);
}

TEST(LivePhoto, EndsWithNothingOnTheMainQueueWhenNoPairCanBeMade) {
    const auto text = testsupport::sandbox() / "notes.mp4";
    testsupport::writeBytes(text, "not a movie at all");
    const auto sound = testsupport::makeMedia("sound.m4a", "-f lavfi -i sine=duration=1 -c:a aac");
    const auto still = testsupport::makeMedia("given.jpg", "-f lavfi -i testsrc -frames:v 1");
    // No H.264 picture is zero rows high, so the movie's set-up fails after the stills are made.
    const auto oneRow = testsupport::makeMedia(
        "one-row.mkv", "-f lavfi -i testsrc=size=64x1:rate=25:duration=1 -c:v ffv1");
    struct Case {
        const char* name;
        foundation::Url video;
        std::optional<std::filesystem::path> still;
        bool printsImageGenerationFailure;
    };
    // Only the three cases with no still and nothing that yields a picture expect the
    // image-generation failure line; the others fail without printing it.
    const Case cases[] = {
        {"not a video", foundation::Url::fileUrl(text), std::nullopt, true},
        {"missing file", foundation::Url::fileUrl(testsupport::sandbox() / "gone.mp4"),
         std::nullopt, true},
        {"sound only", foundation::Url::fileUrl(sound), std::nullopt, true},
        {"sound only with a still", foundation::Url::fileUrl(sound), still, false},
        {"still that is no image", foundation::Url::fileUrl(movietest::testPattern("ok.mp4")), text,
         false},
        {"one row high", foundation::Url::fileUrl(oneRow), std::nullopt, false},
        {"one row high with a still", foundation::Url::fileUrl(oneRow), still, false},
        {"remote address",
         *foundation::Url::parse(
             "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()) + "/clip.mp4"),
         std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        foundation::Console::Capture console;
        const auto before = sortedNames(workingFolder());
        // convert itself checks that the completion arrives exactly once, even when nothing is
        // made.
        const auto outcome = convert(c.video, c.still);
        // Neither a half movie nor a stray still is left behind.
        EXPECT_EQ(namesAddedSince(workingFolder(), before), std::vector<std::string>{});
        EXPECT_TRUE(outcome.completed);
        EXPECT_TRUE(outcome.completedOnMainThread);
        EXPECT_FALSE(outcome.resources);
        EXPECT_FALSE(outcome.livePhoto);
        // No progress is expected in any failing case, including the one-row movie whose stills
        // were made before the failure.
        EXPECT_TRUE(outcome.progress.empty());
        const auto lines = console.lines();
        const bool printed = std::any_of(lines.begin(), lines.end(), [](const auto& line) {
            return line.starts_with("Image generation failed with error ");
        });
        EXPECT_EQ(printed, c.printsImageGenerationFailure);
    }
}

TEST(LivePhoto, HandsOverThePairWithoutALivePhotoWhenNoneCanBeMadeOfIt) {
    // A still whose frame header says it has no rows: it is paired like any JPEG, but no
    // Live Photo can show it.
    std::string bytes = testsupport::readBytes(
        testsupport::makeMedia("still.jpg", "-f lavfi -i testsrc -frames:v 1"));
    // The asserted find guards the index arithmetic below.
    const auto frame = bytes.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // Zeroes the two bytes at offsets 5 and 6 past the marker.
    bytes[frame + 5] = bytes[frame + 6] = '\0';
    const auto still = testsupport::sandbox() / "no-rows.jpg";
    testsupport::writeBytes(still, bytes);

    const auto outcome = convert(movietest::testPattern("refused.mp4"), still);
    EXPECT_TRUE(outcome.completedOnMainThread);
    EXPECT_FALSE(outcome.livePhoto);
    ASSERT_TRUE(outcome.resources);
    expectValidPair(*outcome.resources);
    // The movie is still made in full: 50 reports, as for any 2 s pattern.
    EXPECT_EQ(outcome.progress.size(), 50u);
}

TEST(LivePhoto, MakesItsWorkingFolderAgainWhenTheCachesWereCleared) {
    const auto source = movietest::testPattern("cleared.mp4");
    ASSERT_TRUE(convert(source).resources);
    // Removing the whole folder between conversions means the second one must recreate it before
    // writing.
    std::filesystem::remove_all(workingFolder());
    const auto outcome = convert(source);
    ASSERT_TRUE(outcome.resources);
    expectValidPair(*outcome.resources);
}

TEST(LivePhoto, ConversionsStartedTogetherTakeTurnsAndBothFinish) {
    const auto first = movietest::testPattern("first.mp4");
    // The second source differs from the first by having B-frames turned off.
    const auto second = movietest::testPattern("second.mp4", "-c:v libx264 -bf 0");
    auto mutex = std::make_shared<std::mutex>();
    auto sequence = std::make_shared<std::vector<int>>();
    auto one = std::make_shared<Outcome>();
    auto two = std::make_shared<Outcome>();
    // Both outcomes share one sequence, so its tags record the order in which the two conversions
    // reported progress.
    one->sequence = two->sequence = sequence;
    one->tag = 1;
    two->tag = 2;
    const auto before = sortedNames(workingFolder());
    // Both conversions are started before the main loop runs.
    start(std::nullopt, foundation::Url::fileUrl(first), one, mutex);
    start(std::nullopt, foundation::Url::fileUrl(second), two, mutex);
    ASSERT_TRUE(dispatch::mainloop::runUntil(
        [&] {
            std::lock_guard lock(*mutex);
            return one->completed && two->completed;
        },
        120));

    ASSERT_TRUE(one->resources && two->resources);
    EXPECT_NE(expectValidPair(*one->resources), expectValidPair(*two->resources));
    expectLivePhotoOfPair(one->livePhoto, *one->resources, {320, 240});
    expectLivePhotoOfPair(two->livePhoto, *two->resources, {320, 240});
    EXPECT_EQ(one->progress.size(), 50u);
    EXPECT_EQ(two->progress.size(), 50u);
    // Six new files: each conversion left its pair and its key photo.
    EXPECT_EQ(namesAddedSince(workingFolder(), before).size(), 6u);
    // One copy ran after the other: the reports never interleave.
    ASSERT_EQ(sequence->size(), 100u);
    // If the first 50 tags all equal the first tag, one conversion reported all of its progress
    // before the other began.
    EXPECT_EQ(std::count(sequence->begin(), sequence->begin() + 50, sequence->front()), 50);
}

TEST(LivePhoto, SavesThePairAsOneAssetWhenAllowed) {
    const auto outcome = convert(movietest::testPattern("saved.mp4"));
    ASSERT_TRUE(outcome.resources);
    const auto assets = testsupport::sandbox() / "PhotoLibrary" / "Assets";
    const auto assetsBefore = sortedNames(assets);
    struct Case {
        const char* access;
        bool saved;
    };
    // An authorized save must succeed silently; a denied one must fail and print at least one
    // console line.
    for (const Case& c : {Case{"authorized", true}, Case{"denied", false}}) {
        SCOPED_TRACE(c.access);
        // The access variable holds only for this pass.
        testsupport::ScopedEnv access("VARNELO_PHOTOS_ACCESS", c.access);
        foundation::Console::Capture console;
        std::atomic<int> answers = 0;
        std::atomic<bool> success = false;
        // Starts true, so a callback that never ran could not pass the off-main check; the
        // runUntil assert guards that as well.
        std::atomic<bool> onMainThread = true;
        LivePhoto::saveToLibrary(*outcome.resources, [&](bool saved) {
            success = saved;
            onMainThread = dispatch::isMainThread();
            ++answers;
        });
        ASSERT_TRUE(dispatch::mainloop::runUntil([&] { return answers > 0; }, 30));
        EXPECT_EQ(success, c.saved);
        // Unlike generate's completion, the save's answer is expected off the main thread.
        EXPECT_FALSE(onMainThread);
        EXPECT_EQ(console.lines().empty(), c.saved);
    }
    // The library gained the one asset, made of the movie and the still.
    const auto added = namesAddedSince(assets, assetsBefore);
    ASSERT_EQ(added.size(), 1u);
    std::vector<std::string> extensions;
    for (const auto& entry : std::filesystem::directory_iterator(assets / added[0]))
        extensions.push_back(entry.path().extension().string());
    std::sort(extensions.begin(), extensions.end());
    EXPECT_EQ(extensions, (std::vector<std::string>{".jpg", ".mov"}));
}
