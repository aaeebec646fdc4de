#pragma once

#include <string>
#include <vector>

namespace varnelo {

// The words no search, suggestion or item title may carry, lower case, in a fixed order.
// Made once on first use and never changed; any thread.
[[nodiscard]] const std::vector<std::string>& blockedWords();

// True when the text holds none of the words as a substring. The comparison is exact, so
// callers lower-case the text first. An empty word list blocks nothing.
[[nodiscard]] bool containsNoBlockedWord(const std::string& text,
                                         const std::vector<std::string>& words = blockedWords());

} // namespace varnelo
