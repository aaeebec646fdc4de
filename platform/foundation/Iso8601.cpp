/*
 * Formats UTC time points as fixed-width text with milliseconds, and parses the same shape back
 * with any fraction length and a zone offset. Parsing moves a string_view cursor: each helper
 * consumes from the front only when it succeeds, and the caller checks each field and separator in
 * order. Any malformed field, out-of-range value or trailing text gives nullopt.
 */
#include "foundation/Iso8601.h"

#include <cstdio>

namespace foundation {
namespace {

using namespace std::chrono;

// Reads exactly `count` digits from the front of the text.
std::optional<int> takeDigits(std::string_view& text, size_t count) {
    if (text.size() < count)
        return std::nullopt;
    int value = 0;
    // A failed digit returns before remove_prefix, so the caller's text is left as it was.
    for (size_t i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    text.remove_prefix(count);
    return value;
}

bool take(std::string_view& text, char expected) {
    if (text.empty() || text.front() != expected)
        return false;
    text.remove_prefix(1);
    return true;
}

// Fractional seconds after the ".", kept to nanoseconds.
nanoseconds takeFraction(std::string_view& text) {
    long long value = 0;
    int kept = 0;
    while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
        // Digits past the ninth are consumed but dropped, so ".1234567899" truncates to 123456789
        // ns rather than rounding.
        if (kept < 9) {
            value = value * 10 + (text.front() - '0');
            ++kept;
        }
        text.remove_prefix(1);
    }
    // Scales what was kept up to nine places: ".25" keeps 25, then multiplies by ten seven times
    // to give 250000000 ns.
    for (; kept < 9; ++kept)
        value *= 10;
    return nanoseconds(value);
}

// The zone's offset east of UTC: "Z", "+hh:mm" or "-hh:mm".
std::optional<minutes> takeOffset(std::string_view& text) {
    if (take(text, 'Z'))
        return minutes(0);
    const bool east = take(text, '+');
    if (!east && !take(text, '-'))
        return std::nullopt;
    auto hour = takeDigits(text, 2);
    if (!hour || !take(text, ':'))
        return std::nullopt;
    auto minute = takeDigits(text, 2);
    // Both parts are read before the range check, so "+24:00" and "+05:60" are rejected.
    if (!minute || *hour > 23 || *minute > 59)
        return std::nullopt;
    const minutes offset = hours(*hour) + minutes(*minute);
    // "-05:00" gives -300 minutes; the parser subtracts it, so local 10:00-05:00 becomes 15:00
    // UTC.
    return east ? offset : -offset;
}

} // namespace

std::string formatIso8601(system_clock::time_point time) {
    // floor moves toward the past also before 1970, so 1 ns before the epoch formats as
    // 1969-12-31T23:59:59.999Z.
    const auto millisecondsSinceEpoch = floor<milliseconds>(time);
    const auto day = floor<days>(millisecondsSinceEpoch);
    const year_month_day date(day);
    // hh_mm_ss of a millisecond duration reports subseconds in milliseconds, which fits the %03d
    // field.
    const hh_mm_ss clock(millisecondsSinceEpoch - day);
    char text[64];
    std::snprintf(
        text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
        static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

std::optional<system_clock::time_point> parseIso8601(std::string_view text) {
    auto yearValue = takeDigits(text, 4);
    if (!yearValue || !take(text, '-'))
        return std::nullopt;
    auto monthValue = takeDigits(text, 2);
    if (!monthValue || !take(text, '-'))
        return std::nullopt;
    auto dayValue = takeDigits(text, 2);
    if (!dayValue || !take(text, 'T'))
        return std::nullopt;
    auto hour = takeDigits(text, 2);
    if (!hour || !take(text, ':'))
        return std::nullopt;
    auto minute = takeDigits(text, 2);
    if (!minute || !take(text, ':'))
        return std::nullopt;
    auto second = takeDigits(text, 2);
    if (!second)
        return std::nullopt;
    nanoseconds fraction{0};
    if (take(text, '.')) {
        // A "." must be followed by at least one digit, so "…:00.Z" fails.
        if (text.empty() || text.front() < '0' || text.front() > '9')
            return std::nullopt;
        fraction = takeFraction(text);
    }
    auto offset = takeOffset(text);
    if (!offset || !text.empty())
        return std::nullopt;

    const year_month_day date{year(*yearValue), month(static_cast<unsigned>(*monthValue)),
                              day(static_cast<unsigned>(*dayValue))};
    // date.ok() rejects days such as February 30. Seconds stop at 59, so a leap second ":60"
    // fails.
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    const auto local =
        sys_days(date) + hours(*hour) + minutes(*minute) + seconds(*second) + fraction;
    // The cast truncates when the clock's tick is coarser than nanoseconds.
    return time_point_cast<system_clock::duration>(local - *offset);
}

} // namespace foundation
