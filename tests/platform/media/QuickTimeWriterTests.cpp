/*
 * Tests the media module's QuickTime writing and reading used for Live Photo copies. A copy must
 * keep both identifiers, the still-image-time metadata, the pictures, timing, display matrix and
 * sound. Video inputs crop an odd last column or row and scale other sizes, the last picture's
 * length follows the source, and the reader and writer refuse what they cannot handle. Results are
 * checked with ffprobe, exiftool and PSNR against ffmpeg's own rendering. Local helpers drive
 * AssetReader and AssetWriter directly, and finishWriting blocks until the writer's completion
 * handler has run.
 */
#include "media/AssetReader.h"
#include "media/AssetWriter.h"
#include "media/internal/SampleBufferContents.h"
#include "platform/imageio/MediaFixtures.h"
#include "platform/media/MovieFixtures.h"
#include "support/TestSupport.h"

#include <cstring>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using movietest::allPictures;
using movietest::probe;
using movietest::quoted;
using movietest::soundDigest;
using movietest::testPattern;
using testsupport::commandOutput;

namespace {

// A fixed identifier lets the probe and exiftool output be compared as exact strings.
constexpr const char* identifier = "6A4B2C1D-0000-4000-8000-00000000ABCD";
constexpr const char* stillImageTimeKey = "com.apple.quicktime.still-image-time";

std::filesystem::path convert(const std::filesystem::path& source, double stillTime) {
    return movietest::copyWithStillImageTime(source, identifier, stillTime);
}

// The callback refers to a promise on this stack frame, so the wait has to happen before the
// function returns.
void finishWriting(media::AssetWriter& writer) {
    std::promise<void> finished;
    writer.finishWriting([&] { finished.set_value(); });
    finished.get_future().wait();
}

// Re-encodes the source's pictures into a movie of the given size; returns its path.
std::filesystem::path reencode(const std::filesystem::path& source, int width, int height) {
    // The destination is named from the source's stem, so two sources with the same stem would
    // write to the same file.
    const auto destination = testsupport::sandbox() / (source.stem().string() + "-sized.mov");
    auto reader = media::AssetReader::make(foundation::Url::fileUrl(source));
    auto writer = media::AssetWriter::make(foundation::Url::fileUrl(destination));
    if (!reader || !writer)
        throw std::runtime_error("cannot open " + source.string());
    // at(0) throws when the source has no video track, which fails the calling test.
    const auto track = (*reader)->tracks(media::MediaType::video).at(0);
    const auto format = *(*reader)->formatDescription(track);
    auto input =
        (*writer)->addVideoInput({width, height, format.matrix, format.timeBase, format.frameRate});
    // Outputs and inputs are added before startReading and startWriting, which is the order these
    // calls are made in throughout.
    if (!input || !(*reader)->addOutput(track, media::AssetReader::OutputMode::decoded) ||
        !(*reader)->startReading() || !(*writer)->startWriting())
        throw std::runtime_error("cannot set up the copy of " + source.string());
    // The loop ends when copyNextSampleBuffer returns nothing at the end of the track.
    while (auto sample = (*reader)->copyNextSampleBuffer())
        if (!(*input)->append(*sample))
            throw std::runtime_error("cannot append a picture");
    finishWriting(**writer);
    return destination;
}

// A movie of one grey 64×48 picture that, like a generated one, carries no duration.
std::filesystem::path onePictureWithoutDuration(const std::string& name,
                                                media::Rational frameRate) {
    const auto destination = testsupport::sandbox() / name;
    auto writer = media::AssetWriter::make(foundation::Url::fileUrl(destination));
    if (!writer)
        throw std::runtime_error("cannot create " + destination.string());
    media::AssetWriter::VideoSettings settings;
    settings.width = 64;
    settings.height = 48;
    settings.frameRate = frameRate;
    auto input = (*writer)->addVideoInput(settings);
    // In a YUV 4:2:0 frame the two chroma planes have half the rows, so plane 0 is filled for 48
    // rows and planes 1 and 2 for 24 each.
    libav::FramePtr picture(av_frame_alloc());
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = settings.width;
    picture->height = settings.height;
    if (!input || av_frame_get_buffer(picture.get(), 0) < 0 || !(*writer)->startWriting())
        throw std::runtime_error("cannot set up " + destination.string());
    for (int plane = 0; plane < 3; ++plane)
        std::memset(picture->data[plane], 128,
                    picture->linesize[plane] *
                        (plane == 0 ? settings.height : settings.height / 2));
    // Only pts is set and the frame carries no duration, so the writer has to take one from
    // frameRate.
    picture->pts = 0;
    const media::SampleBuffer sample{
        std::make_shared<const media::DecodedPicture>(std::move(picture)), nullptr,
        settings.timeBase};
    if (!(*input)->append(sample))
        throw std::runtime_error("cannot append the picture");
    finishWriting(**writer);
    return destination;
}

double seconds(const std::string& probed) {
    // stod reads the leading number and stops at the trailing newline.
    return std::stod(probed);
}

// The pictures ffmpeg decodes and shows: one outside the edit list is never shown.
std::string shownPictures(const std::filesystem::path& movie) {
    // -count_frames decodes the stream, so nb_read_frames counts the pictures actually shown
    // rather than those stored.
    return probe("-count_frames -select_streams v -show_entries stream=nb_read_frames", movie);
}

} // namespace

TEST(QuickTimeWriter, VideoInputDropsAnOddLastColumnOrRowAndScalesOtherSizes) {
    struct Case {
        const char* name;
        const char* size;
        int width;
        int height;
        // What ffmpeg does to the source to show the same.
        const char* filter;
    };
    // An odd side loses its last column or row, matching a crop from 0,0, so 321 × 241 becomes 320
    // × 240. An even size that differs is scaled, so 320 × 240 asked for as 160 × 120 is halved.
    const Case cases[] = {
        {"odd.mkv", "321x241", 320, 240, "crop=320:240:0:0"},
        {"odd-width.mkv", "321x240", 320, 240, "crop=320:240:0:0"},
        {"halved.mkv", "320x240", 160, 120, "scale=160:120"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source =
            testsupport::makeMedia(c.name, std::string("-f lavfi -i testsrc=size=") + c.size +
                                               ":rate=25:duration=1 -pix_fmt yuv444p -c:v ffv1");
        const auto movie = reencode(source, c.width, c.height);
        const auto size = std::to_string(c.width) + "," + std::to_string(c.height);
        // probe prints one CSV line per stream, each ending in a newline.
        EXPECT_EQ(probe("-select_streams v -show_entries stream=width,height", movie), size + "\n");
        const auto reference = testsupport::makeMedia(std::string("reference-") + c.name,
                                                      "-i " + quoted(source) + " -vf " + c.filter +
                                                          " -pix_fmt yuv444p -c:v ffv1");
        // A PSNR of at least 35 dB against ffmpeg's own crop or scale counts as the same pictures.
        EXPECT_GE(testsupport::psnr(allPictures(movie), allPictures(reference)), 35);
    }
}

TEST(QuickTimeWriter, WritesAQuickTimeMovieWithBothIdentifiers) {
    const auto movie = convert(testPattern("plain.mp4"), 1.0);

    // A major brand of "qt" followed by two spaces marks a QuickTime file; the content identifier
    // is a format tag.
    EXPECT_EQ(probe("-show_entries format_tags=major_brand,com.apple.quicktime.content.identifier",
                    movie),
              std::string("qt  ,") + identifier + "\n");
    EXPECT_EQ(
        probe("-show_entries stream=codec_type,codec_name,codec_tag_string,width,height", movie),
        "h264,video,avc1,320,240\nunknown,data,mebx\n");
    EXPECT_EQ(commandOutput("exiftool -s3 -Keys:ContentIdentifier " + quoted(movie)),
              std::string(identifier) + "\n");
    // -ee makes exiftool read embedded timed metadata; the still-image-time item's value is 0.
    EXPECT_EQ(commandOutput("exiftool -ee -s3 -StillImageTime " + quoted(movie)), "0\n");
    // The still-image item starts at its time and lasts one frame.
    EXPECT_EQ(probe("-select_streams d -show_entries stream=start_time,duration", movie),
              "1.000000,0.040000\n");
    EXPECT_EQ(probe("-select_streams d -show_entries packet=size", movie), "9\n");
}

TEST(QuickTimeWriter, AssetReaderReadsTheTimedMetadataBack) {
    const auto movie = convert(testPattern("read-back.mp4"), 0.6);
    auto reader = media::AssetReader::make(foundation::Url::fileUrl(movie));
    ASSERT_TRUE(reader);
    const auto tracks = (*reader)->tracks(media::MediaType::other);
    ASSERT_EQ(tracks.size(), 1u);
    // Passthrough returns stored samples without decoding, which timedMetadataGroup then reads.
    ASSERT_TRUE((*reader)->addOutput(tracks[0], media::AssetReader::OutputMode::passthrough));
    ASSERT_TRUE((*reader)->startReading());
    const auto sample = (*reader)->copyNextSampleBuffer();
    ASSERT_TRUE(sample);
    const auto group = (*reader)->timedMetadataGroup(*sample);
    ASSERT_TRUE(group);
    const std::vector<media::MetadataItem> expected{
        {"mdta", stillImageTimeKey, int64_t{0}, media::metadataDataTypeInt8}};
    EXPECT_EQ(group->items, expected);
    EXPECT_DOUBLE_EQ(group->timeRange.start.seconds(), 0.6);
    EXPECT_DOUBLE_EQ(group->timeRange.duration.seconds(), 0.04);
    // Only one group is written, so a second read returns nothing.
    EXPECT_FALSE((*reader)->copyNextSampleBuffer());
}

TEST(QuickTimeWriter, KeepsPicturesTimingTransformAndSound) {
    struct Case {
        const char* name;
        const char* ffmpegArguments;
    };
    const Case cases[] = {
        {"b-frames.mp4", "-c:v libx264 -bf 3"},
        {"no-reordering.mp4", "-c:v libx264 -bf 0"},
        {"other-codec.mp4", "-c:v mpeg4 -q:v 2"},
        {"with-sound.mp4", "-f lavfi -i sine=frequency=440:duration=2 -c:a aac"},
    };
    std::vector<std::filesystem::path> sources;
    for (const Case& c : cases)
        sources.push_back(testPattern(c.name, c.ffmpegArguments));
    // The turned pattern carries a display matrix that the copy must keep unchanged.
    sources.push_back(movietest::turnedTestPattern("turned.mp4"));
    for (const auto& source : sources) {
        SCOPED_TRACE(source.filename());
        const auto movie = convert(source, 1.0);

        const std::string matrix =
            "-select_streams v -show_entries stream_side_data=displaymatrix,rotation";
        // The display matrix and rotation that ffprobe shows for the copy must match the source's.
        EXPECT_EQ(probe(matrix, movie), probe(matrix, source));
        // A turned movie's line goes on with its display matrix.
        EXPECT_EQ(probe("-select_streams v -show_entries stream=codec_name,nb_frames", movie)
                      .substr(0, 7),
                  "h264,50");
        EXPECT_EQ(probe("-show_entries format=duration", movie), "2.000000\n");
        // At least 40 dB means the re-encoded pictures still match the source's.
        EXPECT_GE(testsupport::psnr(allPictures(movie), allPictures(source)), 40);
        // Sound packets are copied, not re-encoded, so their digests match; both are empty for
        // sources without sound.
        EXPECT_EQ(soundDigest(movie), soundDigest(source));
    }
}

TEST(QuickTimeWriter, TheLastPictureLastsAsLongAsItsSourceFrame) {
    struct Case {
        const char* name;
        const char* ffmpegArguments;
        const char* pictures;
        // The source's last picture ends then; its frame rate would give another end.
        double end;
    };
    // One picture at 25 frames per second ends at 0.04 s. For the uneven case, the last picture
    // starts at 29²/30 = 841/30 s and ends 1/30 s later, at 842/30 ≈ 28.07 s.
    const Case cases[] = {
        {"one-frame.mp4", "-f lavfi -i testsrc=size=320x240:rate=25 -frames:v 1 -pix_fmt yuv420p",
         "1\n", 0.04},
        // Picture n at n² ÷ 30 s: 30 pictures in 28 s, the last lasting 1/30 s.
        {"uneven.mkv",
         "-f lavfi -i testsrc=size=320x240:rate=30:duration=1 -vf setpts=N*N/30/TB "
         "-pix_fmt yuv420p -c:v libx264",
         "30\n", 29.0 * 29.0 / 30 + 1.0 / 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A still time of 0 puts the still-image item at the start.
        const auto movie = convert(testsupport::makeMedia(c.name, c.ffmpegArguments), 0.0);
        EXPECT_EQ(shownPictures(movie), c.pictures);
        // The movie's length is its edit list's.
        EXPECT_NEAR(seconds(probe("-show_entries format=duration", movie)), c.end, 1.0 / 600);
    }
}

TEST(QuickTimeWriter, APictureWithoutADurationLastsOneFrameAtTheFrameRate) {
    // At 10 frames per second, one frame lasts 0.1 s, which is the duration expected below.
    const auto movie = onePictureWithoutDuration("generated.mov", {10, 1});
    EXPECT_EQ(shownPictures(movie), "1\n");
    EXPECT_EQ(probe("-select_streams v -show_entries stream=duration", movie), "0.100000\n");
}

TEST(QuickTimeWriter, AssetReaderOpensLocalMoviesOnly) {
    const auto text = testsupport::sandbox() / "notes.mp4";
    testsupport::writeBytes(text, "not a movie");
    // A network address, a file that is not a movie, and a file that does not exist are each
    // refused by make.
    const std::string addresses[] = {
        "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()) + "/clip.mp4",
        foundation::Url::fileUrl(text).absoluteString(),
        foundation::Url::fileUrl(testsupport::sandbox() / "missing.mp4").absoluteString(),
    };
    for (const auto& address : addresses) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(media::AssetReader::make(*foundation::Url::parse(address)));
    }
}

TEST(QuickTimeWriter, AssetReaderStopsWhenCancelled) {
    auto reader = media::AssetReader::make(foundation::Url::fileUrl(testPattern("cancel.mp4")));
    ASSERT_TRUE(reader);
    const auto track = (*reader)->tracks(media::MediaType::video).at(0);
    ASSERT_TRUE((*reader)->addOutput(track, media::AssetReader::OutputMode::decoded));
    ASSERT_TRUE((*reader)->startReading());
    ASSERT_TRUE((*reader)->copyNextSampleBuffer());
    (*reader)->cancelReading();
    EXPECT_FALSE((*reader)->copyNextSampleBuffer());
    EXPECT_EQ((*reader)->status(), media::AssetReader::Status::cancelled);
}

// A caller learns why an append failed only from the writer, which stops at the first refusal.
TEST(QuickTimeWriter, AFailedAppendFailsTheWriterWithItsReason) {
    const auto source =
        testPattern("refusals.mp4", "-f lavfi -i sine=frequency=440:duration=2 -c:a aac");
    // Each call opens its own reader for one track and returns that track's first sample with its
    // format: a decoded picture for video and a stored packet for sound.
    const auto firstSample = [&](media::MediaType type, media::AssetReader::OutputMode mode) {
        auto reader = media::AssetReader::make(foundation::Url::fileUrl(source));
        const auto track = (*reader)->tracks(type).at(0);
        EXPECT_TRUE((*reader)->addOutput(track, mode));
        EXPECT_TRUE((*reader)->startReading());
        return std::pair{*(*reader)->copyNextSampleBuffer(), *(*reader)->formatDescription(track)};
    };
    const auto [picture, videoFormat] =
        firstSample(media::MediaType::video, media::AssetReader::OutputMode::decoded);
    const auto [sound, soundFormat] =
        firstSample(media::MediaType::audio, media::AssetReader::OutputMode::passthrough);
    // The empty braces give the group no time range, which is what the last case is refused for.
    const media::TimedMetadataGroup groupWithoutTime{
        {{"mdta", stillImageTimeKey, int64_t{0}, media::metadataDataTypeInt8}}, {}};

    using Appends = std::function<bool(media::AssetWriter&)>;
    const struct {
        const char* refusal;
        Appends appends;
        const char* reason;
    } cases[] = {
        {"a picture's input given a sound packet",
         [&](media::AssetWriter& writer) {
             auto input = writer.addVideoInput({videoFormat.width, videoFormat.height});
             return input && writer.startWriting() && (*input)->append(sound);
         },
         "a video input takes pictures"},
        {"a sound input given a picture",
         [&](media::AssetWriter& writer) {
             auto input = writer.addPassthroughInput(soundFormat);
             return input && writer.startWriting() && (*input)->append(picture);
         },
         "a passthrough input takes compressed samples"},
        {"a sound packet out of decode order",
         [&](media::AssetWriter& writer) {
             auto input = writer.addPassthroughInput(soundFormat);
             // Appending the same packet twice repeats its decode time, so the second append is
             // refused.
             return input && writer.startWriting() && (*input)->append(sound) &&
                    (*input)->append(sound);
         },
         "samples must come in decode order"},
        {"a timed metadata group without a time range",
         [&](media::AssetWriter& writer) {
             auto input = writer.addTimedMetadataInput(
                 {{std::string("mdta/") + stillImageTimeKey, media::metadataDataTypeInt8}});
             // addTimedMetadataInput's result is used directly without a check, so only
             // startWriting and the append decide the outcome.
             return writer.startWriting() && input->appendTimedMetadataGroup(groupWithoutTime);
         },
         "a timed metadata group needs a time range"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.refusal);
        // Every case writes to the same refused.mov, and each writer is finished before the next
        // one is made.
        auto writer = media::AssetWriter::make(
            foundation::Url::fileUrl(testsupport::sandbox() / "refused.mov"));
        ASSERT_TRUE(writer);
        // Each case returns false at its first refused step.
        EXPECT_FALSE(each.appends(**writer));
        EXPECT_EQ((*writer)->status(), media::AssetWriter::Status::failed);
        // value_or supplies an empty description when no error is set, so the comparison fails
        // instead of dereferencing nothing.
        EXPECT_EQ((*writer)->error().value_or(foundation::Error{}).description, each.reason);
        finishWriting(**writer);
    }
}

TEST(QuickTimeWriter, AWriterThatCannotFinishLeavesNoFile) {
    // A folder that does not exist makes the writer fail at creation.
    EXPECT_FALSE(media::AssetWriter::make(
        foundation::Url::fileUrl(testsupport::sandbox() / "no-such-folder" / "out.mov")));

    const auto path = testsupport::sandbox() / "never-started.mov";
    auto writer = media::AssetWriter::make(foundation::Url::fileUrl(path));
    ASSERT_TRUE(writer);
    std::promise<void> finished;
    (*writer)->finishWriting([&] { finished.set_value(); });
    finished.get_future().wait();
    EXPECT_EQ((*writer)->status(), media::AssetWriter::Status::failed);
    EXPECT_FALSE(std::filesystem::exists(path));
}
