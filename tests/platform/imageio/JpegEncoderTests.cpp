/*
 * Tests imageio::encodeJpeg by reading its output back with ffprobe and with imageio's decoder.
 * The source is a gradient PNG decoded through decodeImageFile. encoded() returns an empty string
 * when encoding fails, so the calling test carries on and fails on its own comparisons.
 */
#include "imageio/ImageDecoder.h"
#include "imageio/JpegEncoder.h"
#include "platform/imageio/MediaFixtures.h"
#include "support/TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using testsupport::makeMedia;

namespace {

// Smooth colour, as in a photo: 4:2:0 chroma keeps it, where it would smear a test card's
// sharp colour edges whatever the quality.
std::shared_ptr<const graphics::Image> testPattern() {
    auto image = imageio::decodeImageFile(
        makeMedia("pattern.png", "-f lavfi -i gradients=size=96x64,format=rgb24 -frames:v 1"));
    EXPECT_TRUE(image);
    return *image;
}

std::string encoded(const graphics::Image& image, double quality) {
    auto bytes = imageio::encodeJpeg(image, quality);
    // The error description is streamed only if encoding failed.
    EXPECT_TRUE(bytes) << bytes.error().description;
    return bytes ? *bytes : std::string();
}

} // namespace

TEST(JpegEncoder, WritesAJpegThatToolsReadBack) {
    const auto original = testPattern();
    const auto path = testsupport::sandbox() / "out.jpg";
    testsupport::writeBytes(path, encoded(*original, 0.9));

    EXPECT_EQ(testsupport::commandOutput("ffprobe -v error -show_entries "
                                         "stream=codec_name,width,height -of csv=p=0 '" +
                                         path.string() + "'"),
              "mjpeg,96,64\n");
    auto decoded = imageio::decodeImageFile(path);
    ASSERT_TRUE(decoded) << decoded.error().description;
    // Above 35 dB PSNR means a mean squared error under about 20.6 per byte.
    EXPECT_GT(testsupport::psnr((*decoded)->rgba(), original->rgba()), 35);
}

TEST(JpegEncoder, TradesSizeForQualityAndClampsTheQuality) {
    const auto image = testPattern();
    const std::string low = encoded(*image, 0.1);
    const std::string middle = encoded(*image, 0.5);
    const std::string best = encoded(*image, 1.0);
    EXPECT_LT(low.size(), middle.size());
    EXPECT_LT(middle.size(), best.size());

    // Quality is clamped to the range 0 to 1: negative values and NaN encode as 0 and 7 encodes as
    // 1.0, byte for byte.
    EXPECT_EQ(encoded(*image, -3), encoded(*image, 0));
    EXPECT_EQ(encoded(*image, NAN), encoded(*image, 0));
    EXPECT_EQ(encoded(*image, 7), best);

    auto fromBest = imageio::decodeImage(best);
    auto fromLow = imageio::decodeImage(low);
    ASSERT_TRUE(fromBest && fromLow);
    // The best quality must also decode closer to the source than the lowest quality does.
    EXPECT_GT(testsupport::psnr((*fromBest)->rgba(), image->rgba()),
              testsupport::psnr((*fromLow)->rgba(), image->rgba()));
}

TEST(JpegEncoder, DropsAlphaAndKeepsTheColour) {
    auto translucent = graphics::Image::make(16, 16, [] {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 16 * 16; ++i)
            rgba.insert(rgba.end(), {0x20, 0x80, 0xE0, 0x40});
        return rgba;
    }());
    auto decoded = imageio::decodeImage(encoded(*translucent, 1.0));
    ASSERT_TRUE(decoded);
    const auto& rgba = (*decoded)->rgba();
    // The colour stays at the stored values rather than being scaled by the 0x40 alpha, and the
    // decoded alpha is opaque.
    EXPECT_NEAR(rgba[0], 0x20, 3);
    EXPECT_NEAR(rgba[1], 0x80, 3);
    EXPECT_NEAR(rgba[2], 0xE0, 3);
    EXPECT_EQ(rgba[3], 0xFF);
}
