/*
 * Checks the blocked-word helpers, the suggestion filter built on them, and how typed text becomes
 * a search string. The word list is compared both by value and by address. The substring check
 * runs case by case. The filter is tried with mixed-case, all-blocked, empty and order-sensitive
 * input.
 */
#include "Varnelo/browse/BlockedWords.h"
#include "Varnelo/browse/SearchSuggestionsViewController.h"
#include "Varnelo/browse/SearchViewController.h"

#include <gtest/gtest.h>

namespace {

using varnelo::blockedWords;
using varnelo::containsNoBlockedWord;
using varnelo::SearchSuggestionsViewController;

TEST(BlockedWords, ListsTheSixWordsInTheirOrder) {
    EXPECT_EQ(blockedWords(), (std::vector<std::string>{"coronavirus", "covid", "covid-19",
                                                        "covid19", "virus", "corona"}));
    // Both calls return the same address, so the list is a single instance returned by reference.
    EXPECT_EQ(&blockedWords(), &blockedWords());
}

TEST(BlockedWords, FindsAWordAnywhereInTheText) {
    struct Case {
        const char* text;
        bool clean;
    };
    // Matching is a case-sensitive substring search: a word inside a longer word counts, and upper
    // case passes.
    const Case cases[] = {
        {"", true},
        {"cats", true},
        {"covid", false},
        {"news covid", false},
        {"antivirus", false},
        {"coronation", false},
        {"vir us", true},
        {"COVID", true}, // exact: callers lower-case first
        {"covid-19 today", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(containsNoBlockedWord(c.text), c.clean);
    }
}

TEST(BlockedWords, AnEmptyListBlocksNothing) {
    // An empty list passed explicitly, in place of the default, lets everything through, in both
    // helpers.
    EXPECT_TRUE(containsNoBlockedWord("coronavirus", {}));
    const std::vector<std::string> terms = {"Covid cats", "virus"};
    EXPECT_EQ(SearchSuggestionsViewController::filterBlockedTerms(terms, {}), terms);
}

TEST(SuggestionFilter, DropsTermsWithABlockedWordInAnyCaseAndPlace) {
    struct Case {
        const char* name;
        std::vector<std::string> terms;
        std::vector<std::string> kept;
    };
    // Unlike containsNoBlockedWord, the filter ignores case and keeps the surviving terms in their
    // input order.
    const Case cases[] = {
        {"mixed", {"Covid memes", "cats", "computer Virus", "dogs", "CORONA"}, {"cats", "dogs"}},
        {"all blocked", {"covid19", "Coronavirus"}, {}},
        {"empty", {}, {}},
        {"order kept", {"zebra", "apple", "mango"}, {"zebra", "apple", "mango"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SearchSuggestionsViewController::filterBlockedTerms(c.terms), c.kept);
    }
}

TEST(SearchText, IsLowerCasedWithoutHashes) {
    struct Case {
        const char* typed;
        const char* searched;
    };
    // Every '#' is removed wherever it stands, and lower-casing covers non-ASCII letters too.
    const Case cases[] = {
        {"#Cats", "cats"}, {"Cute #Cats", "cute cats"}, {"", ""},
        {"##A#b", "ab"},   {"ÉCOLE", "école"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(varnelo::SearchViewController::searchText(c.typed), c.searched);
    }
}

} // namespace
