#pragma once

#include <string>

namespace foundation {

// The platform's capitalised form of a UTF-8 text: in each run of characters between
// whitespace, the first character upper-cased and the others lower-cased, with the root
// locale's full case mapping (so a character may become several). Whitespace is kept as it
// is. Invalid UTF-8 sequences come back as U+FFFD.
[[nodiscard]] std::string titleCased(const std::string& text);

} // namespace foundation
