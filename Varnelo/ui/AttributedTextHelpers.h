#pragma once

#include "ui/AttributedString.h"

#include <string>

namespace ui {
class TableViewCell;
}

namespace varnelo {

// Colours the first occurrence of `text` (plain, case-sensitive) white; leaves the string as it
// is when the text is empty or does not occur.
void setWhiteColor(ui::AttributedString& string, const std::string& text);

// A suggestion row's title: the suggestion lower-cased in the system font of size 21, grey,
// with the first occurrence of the lower-cased typed text in white.
[[nodiscard]] ui::AttributedString suggestionTitle(const std::string& suggestion,
                                                   const std::string& typed);

// Shows suggestionTitle in the cell's default text label.
void setSuggestionTitle(ui::TableViewCell& cell, const std::string& suggestion,
                        const std::string& typed);

// Unicode lower case, independent of the user's locale.
[[nodiscard]] std::string lowercased(const std::string& text);

} // namespace varnelo
