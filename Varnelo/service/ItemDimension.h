#pragma once

#include <optional>
#include <string>

namespace varnelo {

// The largest width or height taken from the service; anything above it is a broken answer
// that would make a grid endless.
inline constexpr double largestItemDimension = 100000;

// A width or height text from the service's JSON as a number, read the way the platform's
// text-to-float conversion reads it (leading blanks skipped, the leading number as a 32-bit
// float, 0 when the text starts with no number). None when the text is absent or the number
// is unreadable: not finite, negative, or above largestItemDimension.
[[nodiscard]] std::optional<double> itemDimension(const std::optional<std::string>& text);

// The same, read the way the platform's strict conversion reads it: the whole text must be a
// decimal number (a leading blank or any trailing character makes it unreadable).
[[nodiscard]] std::optional<double> wholeItemDimension(const std::string& text);

} // namespace varnelo
