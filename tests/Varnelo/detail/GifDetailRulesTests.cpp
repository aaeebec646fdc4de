/*
 * Table-driven tests of the detail screen's pure rules. They cover the player's height from the
 * item's and player's sizes, and whether a finger crossed the delete zone between two events. They
 * also cover a pinched text size with its bounds, whether an edited text sticks out of the video,
 * and the fonts a picker cell shows and a picked family gives. Each test names its cases and runs
 * them under SCOPED_TRACE, so a failure reports its case. Optional results are compared on
 * presence first and only then on value.
 */
#include "Varnelo/detail/GifDetailRules.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using namespace varnelo::gifdetail;

// Short names for the two idioms the cases use.
constexpr auto phone = ui::UserInterfaceIdiom::phone;
constexpr auto pad = ui::UserInterfaceIdiom::pad;

TEST(GifDetailRules, ThePlayerHeightScalesTheBaseByTheIdiomAndTheScreenWidth) {
    // The cases fix the rule. The base is the item's height when its width is greater, else the
    // player's width. A phone multiplies the base by 1.1, or by 0.65 when the base is wider than
    // the screen; a pad always multiplies by 1.4. A zero or unreadable height, or an unreadable
    // width, gives no height. For example, "base just wider than the screen" gives 391 × 0.65 =
    // 254.15, while "tall in a narrower player" gives 300 × 1.1 = 330.
    const struct {
        const char* name;
        std::optional<double> itemHeight;
        std::optional<double> itemWidth;
        double playerWidth;
        double screenWidth;
        ui::UserInterfaceIdiom idiom;
        std::optional<double> expected;
    } cases[] = {
        // Wider than tall: the item's height is the base.
        {"wide", 270, 480, 390, 390, phone, 270 * 1.1},
        {"wide and larger than the screen", 500, 800, 390, 390, phone, 500 * 0.65},
        {"base as wide as the screen", 390, 480, 390, 390, phone, 390 * 1.1},
        {"base just wider than the screen", 391, 480, 390, 390, phone, 391 * 0.65},
        // Otherwise the player's width is the base, compared with the screen's.
        {"tall", 480, 270, 390, 390, phone, 390 * 1.1},
        {"square", 480, 480, 390, 390, phone, 390 * 1.1},
        {"tall in a narrower player", 480, 270, 300, 390, phone, 300 * 1.1},
        {"tall in a player wider than the screen", 480, 270, 400, 390, phone, 400 * 0.65},
        {"tall without a player", 480, 270, 0, 390, phone, 0},
        // A zero width is never more than the height.
        {"zero width", 270, 0, 390, 390, phone, 390 * 1.1},
        // A pad ignores the screen's width.
        {"wide on a pad", 270, 480, 390, 390, pad, 270 * 1.4},
        {"wide on a narrow pad", 270, 480, 390, 100, pad, 270 * 1.4},
        {"tall on a pad", 480, 270, 390, 390, pad, 390 * 1.4},
        {"zero width on a pad", 270, 0, 390, 390, pad, 390 * 1.4},
        // No size from the item: the laid-out size stays.
        {"zero height", 0, 480, 390, 390, phone, std::nullopt},
        {"zero height and width", 0, 0, 390, 390, phone, std::nullopt},
        {"zero height on a pad", 0, 480, 390, 390, pad, std::nullopt},
        {"unreadable height", std::nullopt, 480, 390, 390, phone, std::nullopt},
        {"unreadable width", 270, std::nullopt, 390, 390, phone, std::nullopt},
        {"neither readable", std::nullopt, std::nullopt, 390, 390, pad, std::nullopt},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto height = playerHeight(each.itemHeight, each.itemWidth, each.playerWidth,
                                         each.screenWidth, each.idiom);
        // Presence is asserted first, so the expected value is only dereferenced when present; a
        // zero player width still yields a height of zero, not nothing.
        ASSERT_EQ(height.has_value(), each.expected.has_value());
        if (height) {
            EXPECT_DOUBLE_EQ(*height, *each.expected);
        }
    }
}

TEST(GifDetailRules, TheFingerEntersAndLeavesTheDeleteZoneBetweenTwoEvents) {
    // The zone spans x from 100 up to 144 and y from 200 up to 244, with its right and bottom
    // edges excluded.
    const auto zone = graphics::Rect::make(100, 200, 44, 44);
    const graphics::Point inside{120, 220};
    const graphics::Point outside{120, 100};
    // Only the two endpoints count: entered when the previous point is outside and the finger
    // inside, left for the reverse, none otherwise. "jumping over the zone" passes through it
    // between 150 and 300 yet reports none. "from the right edge in" goes from the excluded 144 to
    // 143.5 and reports entered.
    const struct {
        const char* name;
        graphics::Point previous;
        graphics::Point finger;
        DeleteZoneCrossing expected;
    } cases[] = {
        {"in", outside, inside, DeleteZoneCrossing::entered},
        {"out", inside, outside, DeleteZoneCrossing::left},
        {"staying inside", inside, {130, 230}, DeleteZoneCrossing::none},
        {"staying outside", outside, {300, 300}, DeleteZoneCrossing::none},
        {"jumping over the zone", {120, 150}, {120, 300}, DeleteZoneCrossing::none},
        {"not moving inside", inside, inside, DeleteZoneCrossing::none},
        // The left and top edges are inside, the right and bottom edges outside.
        {"onto the top left corner", outside, {100, 200}, DeleteZoneCrossing::entered},
        {"onto the right edge", outside, {144, 220}, DeleteZoneCrossing::none},
        {"onto the bottom edge", outside, {120, 244}, DeleteZoneCrossing::none},
        {"from the right edge in", {144, 220}, {143.5, 220}, DeleteZoneCrossing::entered},
        {"from the left edge out", {100, 220}, {99.5, 220}, DeleteZoneCrossing::left},
        {"from the bottom edge in", {120, 244}, {120, 243.5}, DeleteZoneCrossing::entered},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(deleteZoneCrossing(zone, each.previous, each.finger), each.expected);
    }
}

TEST(GifDetailRules, APinchSizesBelowTheLargestSizeAndNeverBelowTheSmallest) {
    // The cases fix the rule: the new size is the point size times the scale, there is no size
    // once that reaches 90, and anything below 8 becomes 8. For example, 45 × 2 = 90 gives
    // nothing, while 90 × 0.999 = 89.91 passes. 120 × 0.8 = 96 gives nothing although it shrinks,
    // while 120 × 0.5 = 60 passes. 12 × 0.5 = 6 becomes 8, and a scale of 0 also gives 8.
    const struct {
        const char* name;
        double pointSize;
        double scale;
        std::optional<double> expected;
    } cases[] = {
        {"larger", 35, 2, 70},
        {"smaller", 35, 0.5, 17.5},
        {"unchanged", 35, 1, 35},
        {"just below the largest", 30, 2.9, 30 * 2.9},
        {"a hair below the largest", 90, 0.999, 90 * 0.999},
        {"reaching the largest", 45, 2, std::nullopt},
        {"past the largest", 80, 1.5, std::nullopt},
        {"already above the largest, shrinking too little", 120, 0.8, std::nullopt},
        {"already above the largest, shrinking below it", 120, 0.5, 60},
        {"down to the smallest", 12, 0.5, 8},
        {"exactly the smallest", 16, 0.5, 8},
        {"at the smallest", 8, 0.5, 8},
        {"to nothing", 35, 0, 8},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto size = pinchedTextSize(each.pointSize, each.scale);
        ASSERT_EQ(size.has_value(), each.expected.has_value());
        if (size) {
            EXPECT_DOUBLE_EQ(*size, *each.expected);
        }
    }
}

TEST(GifDetailRules, AnEditedTextGoesBackOnlyWhenItSticksOutAboveOrBelowBeyondTheMargin) {
    constexpr double videoHeight = 300;
    constexpr double textHeight = 50;
    // A text goes back when its top is more than 25 points above the video or its bottom more than
    // 25 points below the video's 300-point height; horizontal position never counts. A 50-point
    // text at -25 stays, but at -25.5 it goes back. A text at -25 that is 351 tall ends at 326,
    // past 325, and goes back, while one 350 tall ends exactly at 325 and stays.
    const struct {
        const char* name;
        double left;
        double top;
        double height;
        bool expected;
    } cases[] = {
        {"inside", 0, 100, textHeight, false},
        {"24 points above", 0, -24, textHeight, false},
        {"25 points above", 0, -25, textHeight, false},
        {"25.5 points above", 0, -25.5, textHeight, true},
        {"far above", 0, -400, textHeight, true},
        {"bottom 25 points below", 0, videoHeight + 25 - textHeight, textHeight, false},
        {"bottom 25.5 points below", 0, videoHeight + 25.5 - textHeight, textHeight, true},
        {"far below", 0, 1000, textHeight, true},
        {"far to the left", -500, 100, textHeight, false},
        {"far to the right", 900, 100, textHeight, false},
        {"taller than the video and both margins", 0, -25, videoHeight + 51, true},
        {"as tall as the video and both margins", 0, -25, videoHeight + 50, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // The width is fixed at 200, since only the vertical position decides.
        const auto frame = graphics::Rect::make(each.left, each.top, 200, each.height);
        EXPECT_EQ(sticksOutOfVideo(frame, videoHeight), each.expected);
    }
}

// fontconfig's metric-compatible stand-in for Arial, and a family that is not installed.
constexpr const char* arialFamily = "Liberation Sans";
// A second installed family, distinct from Liberation Sans.
constexpr const char* otherFamily = "DejaVu Serif";
constexpr const char* unknownFamily = "Qwzxvbnm";

TEST(GifDetailRules, APickerCellShowsItsFamilyAtThePickerSizeOrTheLabelDefault) {
    // A cell's font is its family at pickerFontSize when that family loads, otherwise the 17-point
    // system font.
    const struct {
        const char* family;
        ui::Font expected;
    } cases[] = {
        {arialFamily, *ui::Font::named(arialFamily, pickerFontSize)},
        {otherFamily, *ui::Font::named(otherFamily, pickerFontSize)},
        {unknownFamily, ui::Font::systemFont(17)},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.family);
        EXPECT_EQ(pickerCellFont(each.family), each.expected);
    }
    // The family name is checked apart from font equality, so Liberation Sans is known to load as
    // itself.
    EXPECT_EQ(pickerCellFont(arialFamily).familyName(), arialFamily);
}

TEST(GifDetailRules, APickedFamilyKeepsTheTextSizeAndAnUnknownOneLeavesNoFont) {
    // The cases fix the rule: the picked family keeps the current font's point size, and takes
    // pickerFontSize when the text has no font. A family that does not load gives no font at all,
    // even when the text had one, as in "unknown family" at 40 points.
    const struct {
        const char* name;
        const char* family;
        std::optional<ui::Font> current;
        std::optional<ui::Font> expected;
    } cases[] = {
        {"pinched to 60", arialFamily, ui::Font::named(otherFamily, 60),
         ui::Font::named(arialFamily, 60)},
        {"the same family", arialFamily, ui::Font::named("Arial", 35),
         ui::Font::named(arialFamily, 35)},
        {"no font: the picker's size", arialFamily, std::nullopt,
         ui::Font::named(arialFamily, pickerFontSize)},
        {"unknown family", unknownFamily, ui::Font::named("Arial", 40), std::nullopt},
        {"unknown family, no font", unknownFamily, std::nullopt, std::nullopt},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto picked = pickedFont(each.family, each.current);
        EXPECT_EQ(picked, each.expected);
        // The family name is checked only when a font was picked.
        if (picked) {
            EXPECT_EQ(picked->familyName(), each.family);
        }
    }
}

} // namespace
