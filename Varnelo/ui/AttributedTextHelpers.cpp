/*
 * Builds the highlighted titles of search suggestions. The suggestion and the typed text are both
 * lower-cased the same way, so the plain find in setWhiteColor matches regardless of case. The
 * match is then recoloured white over a grey base.
 */
#include "Varnelo/ui/AttributedTextHelpers.h"

#include "ui/TableViewCell.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace varnelo {

void setWhiteColor(ui::AttributedString& string, const std::string& text) {
    if (text.empty())
        return;
    const auto found = string.string().find(text);
    if (found == std::string::npos)
        return;
    string.addAttributes({.font = std::nullopt, .foregroundColor = graphics::Color::white()},
                         {found, text.size()});
}

ui::AttributedString suggestionTitle(const std::string& suggestion, const std::string& typed) {
    const ui::TextAttributes base{.font = ui::Font::systemFont(21),
                                  .foregroundColor = graphics::Color::fromWhite(0.56)};
    ui::AttributedString title(lowercased(suggestion), base);
    // Both sides are lower-cased, so typing "Ca" against "Cats" highlights "ca" in "cats".
    setWhiteColor(title, lowercased(typed));
    return title;
}

void setSuggestionTitle(ui::TableViewCell& cell, const std::string& suggestion,
                        const std::string& typed) {
    if (auto label = cell.textLabel())
        label->setAttributedText(suggestionTitle(suggestion, typed));
}

std::string lowercased(const std::string& text) {
    std::string lower;
    // ICU's root locale gives the same mapping on every device, with no language-specific rules
    // such as Turkish dotted and dotless i.
    icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(lower);
    return lower;
}

} // namespace varnelo
