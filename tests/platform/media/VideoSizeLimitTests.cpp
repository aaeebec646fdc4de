/*
 * Tests that the decoder and the asset reader refuse pictures beyond the size limits, while an
 * 8192x16 picture still decodes. made builds each entry of tooLarge from movie fixtures.
 * firstDecodedPicture goes through MediaInput and VideoDecoder, and firstReadPicture through
 * AssetReader; each turns any failure into none. LibavMessages swaps libav's log callback for one
 * that keeps every message in a static list, so a test can see libav report a refused picture. The
 * last test checks that a container header claiming 9000x9000 does not change the size taken from
 * the stream.
 */
#include "media/AssetReader.h"
#include "media/AssetResourceLoader.h"
#include "media/internal/MediaInput.h"
#include "media/internal/SampleBufferContents.h"
#include "media/internal/VideoDecoder.h"
#include "platform/media/MovieFixtures.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace {

struct PictureSize {
    int width;
    int height;
};

// jpegClaimedOnly puts the large size only in the JPEG pictures' own declaration, behind a
// container that says 16x16.
enum class Pictures { jpeg, jpegClaimedOnly, h264 };

struct Movie {
    const char* name;
    PictureSize picture;
    // Claimed only: declared by the JPEG pictures, behind a container that says 16x16.
    Pictures pictures = Pictures::jpeg;
};

// Chooses the fixture for the movie's kind of pictures. The throw is reached only for a value
// outside the three listed.
std::filesystem::path made(const Movie& movie) {
    const auto [width, height] = movie.picture;
    switch (movie.pictures) {
    case Pictures::jpeg:
        return movietest::jpegPictureMovie(width, height);
    case Pictures::jpegClaimedOnly:
        return movietest::jpegPictureMovieClaiming(width, height);
    case Pictures::h264:
        return movietest::h264PictureMovie(width, height);
    }
    throw std::logic_error("no such pictures");
}

// Just past a side, just past the pixel count (40,960,000) in either codec, and a lying
// 100 megapixels.
const Movie tooLarge[] = {
    {"8193 wide", {8193, 16}},
    {"8193 high", {16, 8193}},
    {"6400x6400", {6400, 6400}},
    {"6400x6400 H.264", {6400, 6400}, Pictures::h264},
    {"claiming 10000x10000", {10000, 10000}, Pictures::jpegClaimedOnly},
};

// Exactly on the side limit. 8192 × 16 = 131,072 pixels, far below the pixel count, so only the
// side is at its edge.
const PictureSize atTheLimit{8192, 16};

foundation::Expected<std::unique_ptr<media::detail::MediaInput>>
openInput(const std::filesystem::path& path) {
    // Opens with a freshly made loader and a new flag set to false.
    return media::detail::MediaInput::open(foundation::Url::fileUrl(path),
                                           media::AssetResourceLoader::make(),
                                           std::make_shared<std::atomic<bool>>(false));
}

// The decoder's first picture; none when the movie does not open or gives none.
std::optional<PictureSize> firstDecodedPicture(const std::filesystem::path& path) {
    auto input = openInput(path);
    if (!input)
        return std::nullopt;
    auto decoder = media::detail::VideoDecoder::make(std::move(*input));
    if (!decoder)
        return std::nullopt;
    auto decoded = (*decoder)->decodeNextFrame();
    // Fails both when decoding errs and when it succeeds without giving a picture.
    if (!decoded || !*decoded)
        return std::nullopt;
    return PictureSize{(*decoder)->frame().width, (*decoder)->frame().height};
}

// The reader's first decoded picture; none when the movie does not open or gives none.
std::optional<PictureSize> firstReadPicture(const std::filesystem::path& path) {
    auto reader = media::AssetReader::make(foundation::Url::fileUrl(path));
    if (!reader)
        return std::nullopt;
    const auto tracks = (*reader)->tracks(media::MediaType::video);
    // Any failing step, including a movie without a video track, gives none rather than an error.
    if (tracks.empty() ||
        !(*reader)->addOutput(tracks[0], media::AssetReader::OutputMode::decoded) ||
        !(*reader)->startReading())
        return std::nullopt;
    auto sample = (*reader)->copyNextSampleBuffer();
    if (!sample || !sample->picture)
        return std::nullopt;
    // The size is read from the decoded frame itself, not from the track's declared size.
    const AVFrame& picture = sample->picture->frame();
    return PictureSize{picture.width, picture.height};
}

// The messages libav logs while it lives, whatever the log level.
class LibavMessages {
public:
    // Clears earlier messages before installing the callback, so only messages from this
    // instance's lifetime count.
    LibavMessages() {
        recorded().clear();
        av_log_set_callback(&record);
    }
    // Restores libav's default callback. Copying is deleted because a copy's destructor would
    // restore it while the original is still listening.
    ~LibavMessages() { av_log_set_callback(av_log_default_callback); }
    LibavMessages(const LibavMessages&) = delete;
    LibavMessages& operator=(const LibavMessages&) = delete;

    [[nodiscard]] bool contain(const std::string& text) const {
        std::lock_guard lock(mutex());
        return std::any_of(recorded().begin(), recorded().end(), [&](const std::string& message) {
            return message.find(text) != std::string::npos;
        });
    }

private:
    // Function-local statics, since libav calls a plain function that has no instance to reach.
    static std::mutex& mutex() {
        static std::mutex shared;
        return shared;
    }
    static std::vector<std::string>& recorded() {
        static std::vector<std::string> shared;
        return shared;
    }
    // Ignores the level, so every message is kept. vsnprintf cuts any message longer than 1023
    // characters.
    static void record(void*, int, const char* format, va_list arguments) {
        char line[1024];
        std::vsnprintf(line, sizeof line, format, arguments);
        std::lock_guard lock(mutex());
        recorded().emplace_back(line);
    }
};

} // namespace

TEST(VideoSizeLimits, OpeningAMovieDecodesNoPictureBeyondTheLimits) {
    // 6400 × 6400 = 40,960,000 pixels, the pixel count given for the tooLarge entries.
    const auto movie = movietest::h264PictureMovie(6400, 6400);
    const LibavMessages messages;
    // Probing the streams decodes an H.264 picture; this one would take 60 MB. The movie may open
    // or not: only its pictures are refused, and libav says so when it refuses one.
    const auto opened = openInput(movie);
    // Whether opening succeeds is not checked; only libav's refusal message is.
    EXPECT_TRUE(messages.contain("exceeds specified max pixel count"));
}

TEST(VideoSizeLimits, TheDecoderRefusesPicturesBeyondTheLimits) {
    const auto decoded =
        firstDecodedPicture(movietest::jpegPictureMovie(atTheLimit.width, atTheLimit.height));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, atTheLimit.width);
    EXPECT_EQ(decoded->height, atTheLimit.height);
    // Every too-large movie, whatever its codec or claim, must give no decoded picture.
    for (const auto& movie : tooLarge) {
        SCOPED_TRACE(movie.name);
        EXPECT_FALSE(firstDecodedPicture(made(movie)));
    }
}

TEST(VideoSizeLimits, TheReaderRefusesPicturesBeyondTheLimits) {
    const auto read =
        firstReadPicture(movietest::jpegPictureMovie(atTheLimit.width, atTheLimit.height));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, atTheLimit.width);
    EXPECT_EQ(read->height, atTheLimit.height);
    // The reader must refuse the same movies as the decoder.
    for (const auto& movie : tooLarge) {
        SCOPED_TRACE(movie.name);
        EXPECT_FALSE(firstReadPicture(made(movie)));
    }
}

TEST(VideoSizeLimits, AHeaderClaimingPicturesBeyondTheLimitsLeavesTheStreamToSpeak) {
    struct Case {
        const char* name;
        std::filesystem::path movie;
        PictureSize picture;
    };
    const Case cases[] = {
        {"H.264", movietest::testPattern("claimed.mp4"), {320, 240}},
        {"JPEG pictures", movietest::jpegPictureMovie(64, 48), {64, 48}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 9000 on a side is beyond the 8192 limit, yet both the track's natural size and the
        // decoded picture must keep the stream's real size.
        const auto movie = movietest::withHeaderSize(c.movie, 9000, 9000);
        auto input = openInput(movie);
        ASSERT_TRUE(input) << input.error().description;
        const auto tracks = (*input)->tracks();
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_EQ(tracks[0].naturalSize,
                  (graphics::Size{double(c.picture.width), double(c.picture.height)}));
        const auto decoded = firstDecodedPicture(movie);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, c.picture.width);
        EXPECT_EQ(decoded->height, c.picture.height);
    }
}
