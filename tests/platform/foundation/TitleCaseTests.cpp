#include "foundation/TitleCase.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace foundation {
namespace {

struct TitleCaseCase {
    std::string text;
    std::string expected;
};

TEST(TitleCase, UpperCasesTheFirstCharacterOfEachWordAndLowerCasesTheRest) {
    const std::vector<TitleCaseCase> cases = {
        {"happy dance", "Happy Dance"},
        {"LOL CATS", "Lol Cats"},
        {"été", "Été"},
        {"ÉTÉ À PARIS", "Été À Paris"},
        {"3d cats", "3d Cats"},
        {"", ""},
        {"a", "A"},
        {"mIxEd-case words", "Mixed-case Words"},
        {"o'neil's cat", "O'neil's Cat"},
        // Whitespace of every kind separates words and is kept as it is.
        {"  two\tblanks\nand  more  ", "  Two\tBlanks\nAnd  More  "},
        {"no\u00a0break", "No\u00a0Break"},
        // Full case mapping: one character may become several.
        {"ßtraße", "SStraße"},
        {"ŉ", "ʼN"},
        // The rest of a word is lower-cased as a whole, so a closing sigma takes its final form.
        {"ΟΔΟΣ ΣΟΦΙΑΣ", "Οδος Σοφιας"},
        {"😀 smile", "😀 Smile"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(titleCased(text), expected) << "for \"" << text << "\"";
}

} // namespace
} // namespace foundation
