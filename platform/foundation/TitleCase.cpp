/*
 * Decodes the UTF-8 text to UTF-16, splits it into maximal runs that are all whitespace or all
 * not, keeps whitespace runs as they are, title-cases the others and encodes the result back.
 */
#include "foundation/TitleCase.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace foundation {
namespace {

// A word's rest is lower-cased as one piece, so context-dependent mappings (a final sigma)
// see the whole word.
icu::UnicodeString titleCasedWord(const icu::UnicodeString& word) {
    // moveIndex32 steps over one whole code point, so a first character stored as a surrogate pair
    // is upper-cased whole.
    const int32_t firstEnd = word.moveIndex32(0, 1);
    icu::UnicodeString first(word, 0, firstEnd);
    icu::UnicodeString rest(word, firstEnd);
    first.toUpper(icu::Locale::getRoot());
    rest.toLower(icu::Locale::getRoot());
    return first + rest;
}

} // namespace

std::string titleCased(const std::string& text) {
    const auto source = icu::UnicodeString::fromUTF8(text);
    icu::UnicodeString result;
    int32_t index = 0;
    while (index < source.length()) {
        int32_t end = index;
        const bool blank = u_isUWhiteSpace(source.char32At(index));
        // Runs alternate by Unicode White_Space status: "ab  cd" gives "ab", "  " and "cd".
        while (end < source.length() && u_isUWhiteSpace(source.char32At(end)) == blank)
            end = source.moveIndex32(end, 1);
        const icu::UnicodeString run(source, index, end - index);
        result += blank ? run : titleCasedWord(run);
        index = end;
    }
    std::string out;
    result.toUTF8String(out);
    return out;
}

} // namespace foundation
