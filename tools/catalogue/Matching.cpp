/*
 * Implements the catalogue's selection rules on pointers into the item list. ratedAtMost filters
 * by the rating scale, and matching keeps items whose lowercased title or tags contain every query
 * word as a substring. searchResults puts the matches first and appends the remaining items in an
 * order hashed from the query. termsStartingWith scans the suggestion terms for a prefix at their
 * start or after any space, keeping their order.
 */
#include "catalogue/Matching.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <sstream>
#include <string_view>

namespace catalogue::matching {
namespace {

// An item's rank is its place on this scale; rankOf compares exactly, so "PG" is not found and
// gets -1.
constexpr std::array<std::string_view, 5> ratingScale{"y", "g", "pg", "pg-13", "r"};

std::ptrdiff_t rankOf(const std::string& rating) {
    const auto found = std::find(ratingScale.begin(), ratingScale.end(), rating);
    return found == ratingScale.end() ? -1 : found - ratingScale.begin();
}

std::string lowercased(std::string text) {
    for (char& character : text)
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    return text;
}

std::vector<std::string> wordsOf(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(lowercased(word));
    return words;
}

// This is a substring test, not a whole-word one: the word "cat" is held by the title
// "Concatenate".
bool holds(const Item& item, const std::string& word) {
    if (lowercased(item.title).find(word) != std::string::npos)
        return true;
    return std::any_of(item.tags.begin(), item.tags.end(), [&](const std::string& tag) {
        return lowercased(tag).find(word) != std::string::npos;
    });
}

bool startsWithPrefix(const std::string& term, const std::string& prefix) {
    const std::string lowered = lowercased(term);
    if (lowered.starts_with(prefix))
        return true;
    // Checks the text after each space, so for the term "good morning" the prefix "mor" matches
    // while "orn" does not.
    for (std::size_t blank = lowered.find(' '); blank != std::string::npos;
         blank = lowered.find(' ', blank + 1))
        if (std::string_view(lowered).substr(blank + 1).starts_with(prefix))
            return true;
    return false;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // find_last_not_of cannot fail here because a non-blank character was found; the length covers
    // both ends inclusively.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool hasLetter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char character) {
        const auto byte = static_cast<unsigned char>(character);
        // Any byte of 0x80 or above counts as a letter, so a UTF-8 query in any script passes the
        // letter check.
        return byte >= 0x80 || std::isalpha(byte);
    });
}

// FNV-1a over the query's words and the item's id: stable across runs and platforms, and
// different for different queries, so each search fills up with its own selection.
std::uint64_t fillRank(const std::vector<std::string>& words, const std::string& id) {
    // Starts from the FNV-1a offset basis and multiplies by its 64-bit prime after each byte.
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&](std::string_view text) {
        for (const char character : text) {
            hash ^= static_cast<unsigned char>(character);
            hash *= 1099511628211ull;
        }
        // An extra byte after each text makes word boundaries part of the hash, so the words
        // "ab","c" hash differently from "a","bc".
        hash ^= 0xff;
        hash *= 1099511628211ull;
    };
    for (const std::string& word : words)
        mix(word);
    mix(id);
    return hash;
}

} // namespace

std::vector<const Item*> ratedAtMost(const std::vector<Item>& items, const std::string& rating) {
    const std::ptrdiff_t limit = rankOf(rating);
    const std::ptrdiff_t general = rankOf("g");
    std::vector<const Item*> rated;
    for (const Item& item : items) {
        const std::ptrdiff_t rank = rankOf(item.rating);
        // An empty or unknown limit gives -1 and lets every item through, and an item of rank -1
        // is ranked as "g". For a limit of "pg" (rank 2), an item rated "pg-13" (rank 3) is
        // dropped, while one rated "x" passes as rank 1.
        if (limit < 0 || (rank < 0 ? general : rank) <= limit)
            rated.push_back(&item);
    }
    return rated;
}

std::vector<const Item*> matching(const std::vector<const Item*>& items, const std::string& query) {
    const std::vector<std::string> words = wordsOf(query);
    std::vector<const Item*> matches;
    // An empty or blank-only query has no words and matches nothing.
    if (words.empty())
        return matches;
    for (const Item* item : items)
        if (std::all_of(words.begin(), words.end(),
                        [&](const std::string& word) { return holds(*item, word); }))
            matches.push_back(item);
    return matches;
}

std::vector<const Item*> searchResults(const std::vector<const Item*>& items,
                                       const std::string& query) {
    if (!hasLetter(query))
        return {};
    std::vector<const Item*> found = matching(items, query);
    std::vector<const Item*> rest;
    // Membership is decided by pointer identity, so rest keeps every item that matching left out.
    for (const Item* item : items)
        if (std::find(found.begin(), found.end(), item) == found.end())
            rest.push_back(item);
    const std::vector<std::string> words = wordsOf(query);
    // stable_sort keeps catalogue order among equal hashes; the hash is recomputed at each
    // comparison.
    std::stable_sort(rest.begin(), rest.end(), [&](const Item* first, const Item* second) {
        return fillRank(words, first->id) < fillRank(words, second->id);
    });
    found.insert(found.end(), rest.begin(), rest.end());
    return found;
}

std::vector<std::string> termsStartingWith(const std::vector<std::string>& terms,
                                           const std::string& query, std::size_t limit) {
    // Leading and trailing spaces and tabs are dropped, so " ca " looks for "ca"; blanks inside
    // the query stay and must match exactly.
    const std::string prefix = lowercased(trimmed(query));
    std::vector<std::string> found;
    if (prefix.empty())
        return found;
    for (const std::string& term : terms) {
        // The limit is checked before each term, so a limit of 0 returns nothing.
        if (found.size() >= limit)
            break;
        if (startsWithPrefix(term, prefix))
            found.push_back(term);
    }
    return found;
}

} // namespace catalogue::matching
