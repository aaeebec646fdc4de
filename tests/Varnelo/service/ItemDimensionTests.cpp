/*
 * Tests itemDimension and wholeItemDimension, which turn dimension text into a double or nullopt,
 * both keeping only finite values from 0 to 100000.
 */
#include "Varnelo/service/ItemDimension.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using varnelo::itemDimension;

// The bounds are inclusive: "100000" passes while "100000.5" and "100001" fail. "-0" reads as 0,
// but "-0.5" fails. Leading spaces are skipped and trailing text such as "px" is ignored.
TEST(ItemDimension, ReadsTheLeadingNumberAndRefusesWhatNoScreenCanShow) {
    struct Case {
        std::optional<std::string> text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"200", 200.0},
        {" 12.5px", 12.5},
        {"1e2", 100.0},
        {"100000", 100000.0},
        {"0", 0.0},
        {"-0", 0.0},
        // No leading number reads as 0, as the platform's conversion does.
        {"", 0.0},
        {"abc", 0.0},
        {".", 0.0},
        // Unreadable, like an absent text.
        {std::nullopt, std::nullopt},
        {"1e39", std::nullopt},
        {"inf", std::nullopt},
        {"-Infinity", std::nullopt},
        {"nan", std::nullopt},
        {" NaN", std::nullopt},
        {"-5", std::nullopt},
        {"-0.5", std::nullopt},
        {"100001", std::nullopt},
        {"100000.5", std::nullopt},
        {"1e6", std::nullopt},
    };
    for (const auto& test : cases) {
        // value_or labels the absent case in failure output.
        SCOPED_TRACE(test.text.value_or("(absent)"));
        EXPECT_EQ(itemDimension(test.text), test.value);
    }
}

// Unlike itemDimension, empty text, a leading space or a trailing unit gives nullopt here rather
// than 0 or the leading number.
TEST(ItemDimension, AWholeReadingTakesOnlyANumberThatIsTheWholeText) {
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"270", 270.0},         {"12.5", 12.5},
        {"1e2", 100.0},         {"0", 0.0},
        {"100000", 100000.0},   {"", std::nullopt},
        {" 270", std::nullopt}, {"270px", std::nullopt},
        {"abc", std::nullopt},  {"1e400", std::nullopt},
        {"inf", std::nullopt},  {"nan", std::nullopt},
        {"-5", std::nullopt},   {"100001", std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(varnelo::wholeItemDimension(test.text), test.value);
    }
}

} // namespace
