/*
 * Turns the service's width and height texts into numbers in two ways. itemDimension reads only
 * the leading number, with C's strtof; wholeItemDimension accepts a text only when all of it is
 * one decimal number. Both then pass the value through withinRange, which refuses values that are
 * not finite, negative, or above largestItemDimension.
 */
#include "Varnelo/service/ItemDimension.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace varnelo {
namespace {

// Only the text is lower-cased, so the prefix must already be lower-case: "INF" matches "inf", but
// a prefix of "Inf" never would.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t index = 0; index < prefix.size(); ++index)
        if (std::tolower(static_cast<unsigned char>(text[index])) != prefix[index])
            return false;
    return true;
}

size_t digitsEnd(std::string_view text, size_t from) {
    while (from < text.size() && std::isdigit(static_cast<unsigned char>(text[from])))
        ++from;
    return from;
}

// The end of the leading decimal number that starts at `from` (after its sign), or `from`
// when there is none.
size_t decimalEnd(std::string_view text, size_t from) {
    // For "12.5px" from 0: the integer ends at 2, the fraction runs to 4, there is no exponent, so
    // the result is 4. ".5" counts through its fraction digits; a lone "." has no digits and gives
    // from.
    const size_t integerEnd = digitsEnd(text, from);
    size_t numberEnd = integerEnd;
    bool hasDigits = integerEnd > from;
    if (numberEnd < text.size() && text[numberEnd] == '.') {
        const size_t fractionEnd = digitsEnd(text, numberEnd + 1);
        hasDigits = hasDigits || fractionEnd > numberEnd + 1;
        numberEnd = fractionEnd;
    }
    if (!hasDigits)
        return from;
    // An exponent counts only when digits follow it: "3e+" ends after the "3", while "2e+3" ends
    // after the final 3.
    if (numberEnd < text.size() && (text[numberEnd] == 'e' || text[numberEnd] == 'E')) {
        size_t exponent = numberEnd + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (const size_t exponentEnd = digitsEnd(text, exponent); exponentEnd > exponent)
            numberEnd = exponentEnd;
    }
    return numberEnd;
}

float leadingFloat(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    size_t unsignedStart = start;
    if (unsignedStart < text.size() && (text[unsignedStart] == '+' || text[unsignedStart] == '-'))
        ++unsignedStart;
    const std::string_view rest = text.substr(unsignedStart);
    // "inf" and "nan" are read too, so that the range check below refuses them.
    const bool nonFinite = startsWithNoCase(rest, "inf") || startsWithNoCase(rest, "nan");
    // For inf or nan, the whole rest of the text is handed to strtof, which stops after the word
    // it recognises.
    const size_t end = nonFinite ? text.size() : decimalEnd(text, unsignedStart);
    // A text with no number, such as "abc" or a lone "-", reads as 0, and the range check accepts
    // 0.
    if (end == unsignedStart)
        return 0;
    // Only the scanned number is copied, which also gives strtof a terminated string. Because the
    // cut follows decimalEnd, "0x1A" reads as 0 and not as hexadecimal.
    const std::string number(text.substr(start, end - start));
    // The result is a float, so "0.1" comes back with float precision after it is widened to
    // double.
    return std::strtof(number.c_str(), nullptr);
}

std::optional<double> withinRange(double value) {
    // "-0" passes because -0.0 is not below 0. Exactly 100000 passes; 100000.5 does not.
    if (!std::isfinite(value) || value < 0 || value > largestItemDimension)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> itemDimension(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    return withinRange(leadingFloat(*text));
}

std::optional<double> wholeItemDimension(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts no leading '+' and no blank, so "+5", " 5" and "12px" all fail; an empty
    // text fails, and so does a number out of range. "inf" and "nan" are read here, and
    // withinRange then refuses them.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end)
        return std::nullopt;
    return withinRange(value);
}

} // namespace varnelo
