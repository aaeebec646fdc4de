/*
 * Checks Image::make's point size, stride and rejected inputs.
 */
#include "graphics/Image.h"

#include <gtest/gtest.h>

TEST(Image, SizeInPointsFollowsTheScale) {
    auto image = graphics::Image::make(60, 30, std::vector<uint8_t>(60 * 30 * 4, 255), 3.0);
    ASSERT_NE(image, nullptr);
    // 60×30 pixels at scale 3 give 20×10 points, and 60 × 4 bytes give the stride.
    EXPECT_EQ(image->size(), (graphics::Size{20, 10}));
    EXPECT_EQ(image->stride(), 240);
}

TEST(Image, RefusesPixelsThatDoNotFillItsSize) {
    EXPECT_EQ(graphics::Image::make(2, 2, std::vector<uint8_t>(15)), nullptr);
    EXPECT_EQ(graphics::Image::make(0, 2, {}), nullptr);
    EXPECT_EQ(graphics::Image::make(1, 1, std::vector<uint8_t>(4), 0), nullptr);
}
