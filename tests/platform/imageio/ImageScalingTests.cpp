/*
 * Tests imageio's size arithmetic (aspectFitSize and aspectFillSize) and its resampling
 * (resizeImage and scaleToFit). The source picture is a checkerboard of one-pixel black and white
 * squares.
 */
#include "imageio/ImageScaling.h"

#include <gtest/gtest.h>

using imageio::PixelSize;

namespace {

std::shared_ptr<const graphics::Image> checkerboard(int width, int height) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Alternating on x + y gives a checkerboard in which every 2×2 block averages to
            // 127.5.
            const uint8_t value = (x + y) % 2 ? 255 : 0;
            rgba.insert(rgba.end(), {value, value, value, 255});
        }
    return graphics::Image::make(width, height, std::move(rgba));
}

} // namespace

TEST(ImageScaling, FitsInsideTheBoundsKeepingTheAspectRatio) {
    struct Case {
        const char* name;
        PixelSize source;
        graphics::Size bounds;
        PixelSize fitted;
    };
    // Fit uses the smaller ratio: 3000×4000 into 800×600 takes min(800/3000, 600/4000) = 0.15,
    // giving 450×600. For 64×48 into 10×100 the ratio is 10/64, giving 10×7.5, which rounds to 8.
    // Bounds of 49.6 give 49.6×49.6, which rounds to 50.
    const Case cases[] = {
        {"wide into square", {64, 48}, {32, 32}, {32, 24}},
        {"tall into wide", {48, 64}, {800, 600}, {48, 64}},
        {"tall photo into 800x600", {3000, 4000}, {800, 600}, {450, 600}},
        {"wide photo into 800x600", {4000, 3000}, {800, 600}, {800, 600}},
        {"rounded side", {64, 48}, {10, 100}, {10, 8}},
        {"never below one pixel", {1000, 10}, {50, 50}, {50, 1}},
        {"never enlarged", {64, 48}, {6400, 4800}, {64, 48}},
        {"no limit when a side is zero", {64, 48}, {0, 10}, {64, 48}},
        {"no limit for the maximum size", {64, 48}, {-1, -1}, {64, 48}},
        {"fractional bounds", {100, 100}, {49.6, 80}, {50, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(imageio::aspectFitSize(c.source, c.bounds), c.fitted);
    }
}

TEST(ImageScaling, ShrinkingAveragesThePixels) {
    // Sampling every other pixel of a one-pixel checkerboard would give pure black or white.
    auto shrunk = imageio::resizeImage(*checkerboard(64, 64), {16, 16});
    ASSERT_TRUE(shrunk) << shrunk.error().description;
    EXPECT_EQ((*shrunk)->pixelWidth(), 16);
    EXPECT_EQ((*shrunk)->pixelHeight(), 16);
    const auto& rgba = (*shrunk)->rgba();
    for (size_t i = 0; i < rgba.size(); i += 4) {
        // Each output pixel covers a 4×4 block of 8 black and 8 white pixels, which averages to
        // 127.5.
        EXPECT_NEAR(rgba[i], 128, 24) << "pixel " << i / 4;
        EXPECT_EQ(rgba[i + 3], 255);
    }
}

TEST(ImageScaling, ScaleToFitShrinksOnlyWhatIsTooLarge) {
    const auto image = checkerboard(40, 20);
    auto same = imageio::scaleToFit(image, {100, 100});
    ASSERT_TRUE(same);
    // A picture already inside the bounds comes back as the same shared pointer, not a copy.
    EXPECT_EQ(*same, image);

    auto smaller = imageio::scaleToFit(image, {10, 10});
    ASSERT_TRUE(smaller);
    // 40×20 into 10×10 scales by 0.25, giving 10×5.
    EXPECT_EQ((*smaller)->pixelWidth(), 10);
    EXPECT_EQ((*smaller)->pixelHeight(), 5);
}

TEST(ImageScaling, ResizeRefusesAnEmptySize) {
    auto result = imageio::resizeImage(*checkerboard(4, 4), {0, 3});
    EXPECT_FALSE(result);
}

TEST(ImageScaling, FillsTheBoundsKeepingTheAspectRatio) {
    struct Case {
        const char* name;
        PixelSize source;
        graphics::Size bounds;
        PixelSize filled;
    };
    // Fill uses the larger ratio: 64×48 into 32×32 takes 32/48, giving 42.7×32, which rounds to
    // 43×32. 3000×4000 into 800×600 takes 800/3000, giving 800×1066.7, which rounds to 1067.
    const Case cases[] = {
        {"wide into square", {64, 48}, {32, 32}, {43, 32}},
        {"tall photo into 800x600", {3000, 4000}, {800, 600}, {800, 1067}},
        {"never enlarged", {64, 48}, {640, 640}, {64, 48}},
        {"no limit when a side is zero", {64, 48}, {10, 0}, {64, 48}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(imageio::aspectFillSize(c.source, c.bounds), c.filled);
    }
}
