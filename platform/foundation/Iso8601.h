#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// Internet date-time in UTC with milliseconds, as the platform's ISO 8601 formatter writes it
// with fractional seconds: "2024-05-01T08:30:00.250Z" (always 24 characters for years
// 0000..9999). Milliseconds are truncated toward the past.
[[nodiscard]] std::string formatIso8601(std::chrono::system_clock::time_point time);

// Reads "YYYY-MM-DDTHH:MM:SS", optional fractional seconds, then "Z" or "+hh:mm"/"-hh:mm".
[[nodiscard]] std::optional<std::chrono::system_clock::time_point>
parseIso8601(std::string_view text);

} // namespace foundation
