#include "graphics/Color.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using graphics::Color;

TEST(Color, SystemColoursHaveThePlatformComponents) {
    struct Case {
        const char* name;
        Color colour;
        int red, green, blue;
    };
    const Case cases[] = {
        {"blue", Color::systemBlue(), 0, 122, 255},
        {"pink", Color::systemPink(), 255, 45, 85},
        {"purple", Color::systemPurple(), 175, 82, 222},
        {"green", Color::systemGreen(), 52, 199, 89},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(std::lround(test.colour.r * 255), test.red);
        EXPECT_EQ(std::lround(test.colour.g * 255), test.green);
        EXPECT_EQ(std::lround(test.colour.b * 255), test.blue);
        EXPECT_EQ(test.colour.a, 1);
    }
}

TEST(Color, SystemGreenIsMostlyGreen) {
    const Color green = Color::systemGreen();
    EXPECT_GT(green.g, green.r);
    EXPECT_GT(green.g, green.b);
    EXPECT_NE(green, Color::systemBlue());
}

} // namespace
