/*
 * Checks the image generator against ffmpeg's own decoding of the same movies: the picture shown
 * at a time, its size once the track's transform is applied, cropping before turning, and failure
 * where no picture exists. Movies come from the movietest fixtures, and each result must reach a
 * PSNR above 30 dB against raw RGBA piped out of ffmpeg.
 */
#include "media/ImageGenerator.h"
#include "platform/imageio/MediaFixtures.h"
#include "platform/media/MovieFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::commandOutput;
using testsupport::makeMedia;

namespace {

// The picture ffmpeg shows at the time, turned as ffmpeg turns it.
std::vector<uint8_t> ffmpegPicture(const std::filesystem::path& path, double seconds) {
    // select keeps frames from 1 ms before the time on, so a frame starting exactly at the time
    // passes despite rounding in to_string; the comma is escaped for the filter graph, and without
    // -noautorotate ffmpeg applies the track's rotation.
    const std::string raw = commandOutput(
        "ffmpeg -nostdin -v error -i '" + path.string() + "' -vf select='gte(t\\," +
        std::to_string(seconds - 0.001) + ")' -frames:v 1 -f rawvideo -pix_fmt rgba -");
    return {raw.begin(), raw.end()};
}

// Allowed distance on either side of the asked time.
const media::MediaTime oneHundredth{1, 100};

// The test pattern, stored upright or turned by a quarter, and a generator of its upright
// pictures.
std::pair<std::filesystem::path, std::shared_ptr<media::ImageGenerator>>
uprightPictures(const char* name, bool turned) {
    auto movie = turned ? movietest::turnedTestPattern(name) : movietest::testPattern(name);
    auto generator = media::ImageGenerator::make(foundation::Url::fileUrl(movie));
    // Without this the turned pattern would come out as stored, 320 wide instead of 240.
    generator->appliesPreferredTrackTransform = true;
    return {movie, generator};
}

} // namespace

TEST(ImageGenerator, TakesThePictureShownAtTheTime) {
    struct Case {
        const char* name;
        bool turned;
        double seconds;
        int width;
        int height;
    };
    const Case cases[] = {
        {"halfway.mp4", false, 1.0, 320, 240},
        {"start.mp4", false, 0.0, 320, 240},
        {"between-frames.mp4", false, 0.5, 320, 240},
        {"turned.mp4", true, 1.0, 240, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [movie, generator] = uprightPictures(c.name, c.turned);
        generator->requestedTimeToleranceBefore = oneHundredth;
        generator->requestedTimeToleranceAfter = oneHundredth;
        // Time in 600ths of a second: 0.5 s becomes {300, 600}.
        auto image = generator->copyImage({static_cast<int64_t>(c.seconds * 600), 600});
        ASSERT_TRUE(image) << image.error().description;
        EXPECT_EQ((*image)->pixelWidth(), c.width);
        EXPECT_EQ((*image)->pixelHeight(), c.height);
        EXPECT_GT(testsupport::psnr((*image)->rgba(), ffmpegPicture(movie, c.seconds)), 30);
    }
}

TEST(ImageGenerator, CropsTheTracksPictureBeforeTurningIt) {
    struct Case {
        const char* name;
        bool turned;
        // What ffmpeg does to the stored picture to show the same.
        const char* filters;
        int width;
        int height;
    };
    const Case cases[] = {
        {"cropped.mp4", false, "crop=316:238:0:0", 316, 238},
        {"cropped-turned.mp4", true, "crop=316:238:0:0,transpose=clock", 238, 316},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [movie, generator] = uprightPictures(c.name, c.turned);
        // The crop applies to the stored 320×240 picture, so the turned case ends 238 wide and 316
        // tall after the quarter turn.
        generator->cropWidth = 316;
        generator->cropHeight = 238;
        auto image = generator->copyImage({600, 600});
        ASSERT_TRUE(image) << image.error().description;
        EXPECT_EQ((*image)->pixelWidth(), c.width);
        EXPECT_EQ((*image)->pixelHeight(), c.height);
        // -noautorotate keeps ffmpeg on the stored picture so the case's filters crop and then
        // turn in that order; gte(t,0.999) picks the frame at 1 s, matching {600, 600}.
        const std::string raw =
            commandOutput("ffmpeg -nostdin -v error -noautorotate -i '" + movie.string() +
                          "' -vf select='gte(t\\,0.999)'," + c.filters +
                          " -frames:v 1 -f rawvideo -pix_fmt rgba -");
        ASSERT_EQ(raw.size(), (*image)->rgba().size());
        EXPECT_GT(testsupport::psnr((*image)->rgba(), {raw.begin(), raw.end()}), 30);
    }
}

TEST(ImageGenerator, FailsWithoutAPictureNearTheTime) {
    const auto movie = movietest::testPattern("short.mp4");
    auto generator = media::ImageGenerator::make(foundation::Url::fileUrl(movie));
    // Five seconds lies past the end of the two-second pattern.
    EXPECT_FALSE(generator->copyImage({5 * 600, 600}));

    // A sound-only file has no video track to take a picture from.
    const auto sound = makeMedia("sound.m4a", "-f lavfi -i sine=duration=1 -c:a aac");
    EXPECT_FALSE(media::ImageGenerator::make(foundation::Url::fileUrl(sound))->copyImage({0, 1}));
}
