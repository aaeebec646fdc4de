/*
 * Builds the blocked list once, as a function-local static, and tests text by plain substring
 * search. A word inside a longer word counts, so "covid19" matches through "covid" as well.
 */
#include "Varnelo/browse/BlockedWords.h"

#include <algorithm>

namespace varnelo {

const std::vector<std::string>& blockedWords() {
    static const std::vector<std::string> words = {"coronavirus", "covid", "covid-19",
                                                   "covid19",     "virus", "corona"};
    return words;
}

bool containsNoBlockedWord(const std::string& text, const std::vector<std::string>& words) {
    return std::none_of(words.begin(), words.end(), [&](const std::string& word) {
        return text.find(word) != std::string::npos;
    });
}

} // namespace varnelo
