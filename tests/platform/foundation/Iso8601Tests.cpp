/*
 * Tests formatting a system_clock time as UTC ISO 8601 with milliseconds, and parsing that form
 * and its common variants back. Formatting always yields 24 characters, drops sub-millisecond
 * parts and handles times before 1970, so the strings sort in time order. Parsing accepts any
 * fraction length and numeric offsets and rejects malformed or out-of-range text by returning no
 * value.
 */
#include "foundation/Iso8601.h"

#include <gtest/gtest.h>
#include <vector>

namespace foundation {
namespace {

using namespace std::chrono;

// Builds a time from a calendar day plus an offset into that day.
system_clock::time_point at(sys_days day, milliseconds timeOfDay) {
    return system_clock::time_point(day) + timeOfDay;
}

TEST(Iso8601, FormatsUtcWithMilliseconds) {
    struct Case {
        system_clock::time_point time;
        const char* text;
    };
    // 999 microseconds past .250 still formats as .250, so extra precision is cut off, not
    // rounded. One millisecond before the epoch gives 23:59:59.999 on the previous day, so
    // negative times round down.
    const std::vector<Case> cases = {
        {at(2024y / May / 1, hours(8) + minutes(30) + milliseconds(250)),
         "2024-05-01T08:30:00.250Z"},
        {system_clock::time_point{}, "1970-01-01T00:00:00.000Z"},
        {at(1999y / December / 31, hours(23) + minutes(59) + seconds(59) + milliseconds(999)),
         "1999-12-31T23:59:59.999Z"},
        {at(2024y / February / 29, milliseconds(7)), "2024-02-29T00:00:00.007Z"},
        {at(2024y / May / 1, milliseconds(250)) + microseconds(999), "2024-05-01T00:00:00.250Z"},
        {system_clock::time_point{} - milliseconds(1), "1969-12-31T23:59:59.999Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = formatIso8601(c.time);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(text.size(), 24u);
    }
}

TEST(Iso8601, OrdersLikeTheTimesItWrites) {
    const auto earlier = at(2024y / May / 1, hours(9));
    const auto later = earlier + milliseconds(1);
    // The times are 1 ms apart. Fixed width and zero padding make plain string order match time
    // order.
    EXPECT_LT(formatIso8601(earlier), formatIso8601(later));
}

TEST(Iso8601, ParsesWhatItWritesAndCommonVariants) {
    struct Case {
        const char* text;
        std::optional<system_clock::time_point> time;
    };
    const auto may1 = at(2024y / May / 1, hours(8) + minutes(30));
    // Offsets are converted to UTC: 10:30+02:00 and 03:00-05:30 both mean 08:30Z. Up to nine
    // fraction digits are kept. Rejected inputs are a missing zone, a space for T, month 13, Feb
    // 29 in 2023, hour 24, an empty fraction, trailing text, unpadded fields and empty input.
    const std::vector<Case> cases = {
        {"2024-05-01T08:30:00.250Z", may1 + milliseconds(250)},
        {"2024-05-01T08:30:00Z", may1},
        {"2024-05-01T08:30:00.5Z", may1 + milliseconds(500)},
        {"2024-05-01T08:30:00.123456789Z", may1 + nanoseconds(123456789)},
        {"2024-05-01T10:30:00+02:00", may1},
        {"2024-05-01T03:00:00-05:30", may1},
        {"2024-05-01T08:30:00", std::nullopt},
        {"2024-05-01 08:30:00Z", std::nullopt},
        {"2024-13-01T08:30:00Z", std::nullopt},
        {"2023-02-29T08:30:00Z", std::nullopt},
        {"2024-05-01T24:00:00Z", std::nullopt},
        {"2024-05-01T08:30:00.Z", std::nullopt},
        {"2024-05-01T08:30:00Zjunk", std::nullopt},
        {"2024-5-01T08:30:00Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseIso8601(c.text), c.time);
    }
}

} // namespace
} // namespace foundation
