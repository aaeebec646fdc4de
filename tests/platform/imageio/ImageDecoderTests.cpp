/*
 * Tests imageio::imageFormat, isImageData, decodeImage and decodeImageFile on pictures that ffmpeg
 * makes in the sandbox. The decoded RGBA is compared through the difference helpers with ffmpeg's
 * own RGBA for the first frame, so the decoder is held to ffmpeg's output rather than to stored
 * files. Failures are checked by error domain and code. The codes are unknownFormat for
 * unrecognised signatures, corruptData for truncated or undecodable data, unsupportedSize for
 * pictures beyond the size limits, and an errno value for a missing file.
 */
#include "imageio/ImageDecoder.h"
#include "imageio/ImageFormat.h"
#include "imageio/ImageIOError.h"
#include "platform/imageio/MediaFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using imageio::ErrorCode;
using imageio::ImageFormat;
using testsupport::makeMedia;
using testsupport::readBytes;

namespace {

int code(ErrorCode value) {
    // Error codes are ints shared with errno values such as ENOENT, so enum cases are cast before
    // comparing.
    return static_cast<int>(value);
}

// A real JPEG whose frame header (SOF0) claims the given size.
std::string jpegClaiming(int width, int height) {
    // The 16×16 pixel data stays as it is and only the claimed size changes, so a decoder that
    // trusts the header sees a huge picture.
    return testsupport::withJpegFrameSize(
        readBytes(makeMedia("claim.jpg", "-f lavfi -i testsrc=size=16x16 -frames:v 1")), width,
        height);
}

// A picture of one cheap colour in the format, made by ffmpeg.
std::string solidPicture(ImageFormat format, int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // The name holds both size and extension, so each format and size gets its own fixture file
    // instead of overwriting another.
    const std::string name =
        "solid-" + size + "." + std::string(imageio::preferredFilenameExtension(format));
    // RGB keeps odd sides, which a subsampled source would round down.
    return readBytes(
        makeMedia(name, "-f lavfi -i color=c=0x3366CC:size=" + size + ",format=rgb24 -frames:v 1"));
}

} // namespace

TEST(ImageFormat, RecognisesEachSignature) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<ImageFormat> format;
    };
    const Case cases[] = {
        {"jpeg", "\xFF\xD8\xFF\xE0rest", ImageFormat::jpeg},
        {"png", std::string("\x89PNG\r\n\x1A\n\0\0", 10), ImageFormat::png},
        {"gif87a", "GIF87a....", ImageFormat::gif},
        {"gif89a", "GIF89a....", ImageFormat::gif},
        {"empty", "", std::nullopt},
        {"text", "hello, world", std::nullopt},
        {"short jpeg", "\xFF\xD8", std::nullopt},
        {"png without its line ends", "\x89PNG\n\n", std::nullopt},
        {"mp4",
         std::string("\0\0\0\x18"
                     "ftypisom",
                     12),
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Signatures must match in full: two JPEG bytes, or a PNG missing its carriage return, are
        // not enough.
        EXPECT_EQ(imageio::imageFormat(c.bytes), c.format);
        // isImageData must agree with imageFormat on every case, returning true exactly when a
        // format is recognised.
        EXPECT_EQ(imageio::isImageData(c.bytes), c.format.has_value());
    }
}

TEST(ImageDecoder, DecodesEachFormatAsFfmpegDoes) {
    struct Case {
        const char* file;
        const char* ffmpegArguments;
        int width;
        int height;
        // Lossless formats must match ffmpeg's own decode exactly (±1 for 16-bit rounding);
        // JPEG decoders may differ slightly in their upsampling.
        int maximumDifference;
        double meanDifference;
    };
    const Case cases[] = {
        {"rgb.png", "-f lavfi -i testsrc=size=64x48 -frames:v 1", 64, 48, 0, 0},
        {"translucent.png", "-f lavfi -i color=c=0x3366CC@0.5:size=16x8,format=rgba -frames:v 1",
         16, 8, 0, 0},
        {"gray.png", "-f lavfi -i testsrc=size=33x17 -frames:v 1 -pix_fmt gray", 33, 17, 0, 0},
        {"deep.png", "-f lavfi -i testsrc=size=20x10 -frames:v 1 -pix_fmt rgb48be", 20, 10, 1, 1},
        {"palette.png", "-f lavfi -i testsrc=size=24x24 -frames:v 1 -pix_fmt pal8", 24, 24, 0, 0},
        {"photo.jpg", "-f lavfi -i testsrc=size=64x48 -frames:v 1 -q:v 2", 64, 48, 255, 3},
        {"odd.jpg", "-f lavfi -i testsrc=size=31x17 -frames:v 1 -pix_fmt yuvj444p", 31, 17, 255, 3},
        {"loop.gif", "-f lavfi -i testsrc=size=64x48:rate=10 -frames:v 5", 64, 48, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = makeMedia(c.file, c.ffmpegArguments);
        auto image = imageio::decodeImage(readBytes(path));
        ASSERT_TRUE(image) << image.error().description;
        ASSERT_NE(*image, nullptr);
        EXPECT_EQ((*image)->pixelWidth(), c.width);
        EXPECT_EQ((*image)->pixelHeight(), c.height);
        // decodeImage gives scale 1 for every case here.
        EXPECT_EQ((*image)->scale(), 1.0);
        const auto expected = testsupport::ffmpegRgba(path);
        // Equal sizes mean both produced width × height × 4 bytes, so the differences compare
        // pixel for pixel.
        ASSERT_EQ((*image)->rgba().size(), expected.size());
        EXPECT_LE(testsupport::maximumDifference((*image)->rgba(), expected), c.maximumDifference);
        EXPECT_LE(testsupport::meanAbsoluteDifference((*image)->rgba(), expected),
                  c.meanDifference);
    }
}

TEST(ImageDecoder, KeepsAlphaStraight) {
    const auto path =
        makeMedia("half.png", "-f lavfi -i color=c=0x3366CC@0.5:size=4x4,format=rgba -frames:v 1");
    auto image = imageio::decodeImageFile(path);
    ASSERT_TRUE(image) << image.error().description;
    // With straight alpha the colour bytes equal the source 0x33, 0x66 and 0xCC, not those values
    // scaled by one half.
    const auto& rgba = (*image)->rgba();
    EXPECT_EQ(rgba[0], 0x33);
    EXPECT_EQ(rgba[1], 0x66);
    EXPECT_EQ(rgba[2], 0xCC);
    EXPECT_NEAR(rgba[3], 128, 1);
}

TEST(ImageDecoder, TakesTheFirstFrameOfAGif) {
    // Red for a tenth of a second, then blue: only red may come out.
    const auto path = makeMedia(
        "two.gif", "-f lavfi -i color=c=red:size=8x8:rate=10:duration=0.1 -f lavfi -i "
                   "color=c=blue:size=8x8:rate=10:duration=0.1 -filter_complex concat=n=2");
    // Confirms the fixture really has two frames, so a red result cannot come from a file with
    // only one frame.
    ASSERT_EQ(testsupport::commandOutput("ffprobe -v error -count_frames -select_streams v -show_"
                                         "entries stream=nb_read_frames -of csv=p=0 '" +
                                         path.string() + "'"),
              "2\n");
    auto image = imageio::decodeImage(readBytes(path));
    ASSERT_TRUE(image) << image.error().description;
    const auto& rgba = (*image)->rgba();
    // A high red channel and a low blue one mean the first, red frame came out, not the blue frame
    // or a blend.
    EXPECT_GT(rgba[0], 200);
    EXPECT_LT(rgba[2], 50);
}

TEST(ImageDecoder, DecodesAJpegCutShortWithItsFullSize) {
    const std::string whole =
        readBytes(makeMedia("cut.jpg", "-f lavfi -i testsrc=size=64x64 -frames:v 1"));
    // Two thirds of the bytes leave the picture incomplete but keep the header, so the full 64×64
    // size must still come back.
    auto image = imageio::decodeImage(whole.substr(0, whole.size() * 2 / 3));
    ASSERT_TRUE(image) << image.error().description;
    EXPECT_EQ((*image)->pixelWidth(), 64);
    EXPECT_EQ((*image)->pixelHeight(), 64);
}

TEST(ImageDecoder, RefusesWhatDoesNotDecode) {
    const std::string png =
        readBytes(makeMedia("whole.png", "-f lavfi -i testsrc=size=64x48 -frames:v 1"));
    struct Case {
        const char* name;
        std::string bytes;
        ErrorCode code;
    };
    const Case cases[] = {
        {"empty", "", ErrorCode::unknownFormat},
        {"text", "just some text", ErrorCode::unknownFormat},
        {"jpeg signature then noise", "\xFF\xD8\xFF\xE0 not really a jpeg", ErrorCode::corruptData},
        {"png signature only", png.substr(0, 8), ErrorCode::corruptData},
        {"png cut inside its header", png.substr(0, 20), ErrorCode::corruptData},
        {"gif header only", "GIF89a", ErrorCode::corruptData},
        {"jpeg claiming 65000x65000", jpegClaiming(65000, 65000), ErrorCode::unsupportedSize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = imageio::decodeImage(c.bytes);
        ASSERT_FALSE(image);
        EXPECT_EQ(image.error().domain, imageio::errorDomain);
        // The description is streamed so that a wrong code shows what the decoder reported.
        EXPECT_EQ(image.error().code, code(c.code)) << image.error().description;
        EXPECT_FALSE(image.error().description.empty());
    }
}

TEST(ImageDecoder, RefusesPicturesBeyondTheSizeLimitsBeforeDecodingThem) {
    struct Case {
        int width;
        int height;
        bool decodes;
    };
    // Each pair sits on a limit: 8192 on either side passes and 8193 fails, while 8000×5000 =
    // 40,000,000 pixels passes and one more row fails.
    const Case sizes[] = {
        {8192, 16, true},  {8193, 16, false},  {16, 8192, true},
        {16, 8193, false}, {8000, 5000, true}, {8000, 5001, false},
    };
    struct Format {
        ImageFormat format;
        // A JPEG is refused by its header, a PNG or GIF by libavcodec's decoder.
        ErrorCode refusal;
    };
    const Format formats[] = {{ImageFormat::jpeg, ErrorCode::unsupportedSize},
                              {ImageFormat::png, ErrorCode::corruptData},
                              {ImageFormat::gif, ErrorCode::corruptData}};
    for (const auto& f : formats) {
        for (const auto& c : sizes) {
            SCOPED_TRACE(std::string(imageio::preferredFilenameExtension(f.format)) + " " +
                         std::to_string(c.width) + "x" + std::to_string(c.height));
            // Each format is truly encoded at the full size, so a refusal comes from the decoder's
            // limits and not from a small picture with a faked header.
            auto image = imageio::decodeImage(solidPicture(f.format, c.width, c.height));
            if (c.decodes) {
                ASSERT_TRUE(image) << image.error().description;
                EXPECT_EQ((*image)->pixelWidth(), c.width);
                EXPECT_EQ((*image)->pixelHeight(), c.height);
            } else {
                ASSERT_FALSE(image);
                EXPECT_EQ(image.error().code, code(f.refusal)) << image.error().description;
            }
        }
    }
}

TEST(ImageDecoder, ReportsAMissingFile) {
    auto image = imageio::decodeImageFile(testsupport::sandbox() / "nowhere.png");
    ASSERT_FALSE(image);
    // A missing file reports the errno value from the file system rather than an imageio code.
    EXPECT_EQ(image.error().code, ENOENT);
}
