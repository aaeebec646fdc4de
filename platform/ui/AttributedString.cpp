/*
 * Keeps text with a list of attribute runs appended in order; a lookup merges every run covering
 * the byte offset, so a run added later wins where runs overlap, and appending shifts the other
 * string's runs past this text.
 */
#include "ui/AttributedString.h"

#include <algorithm>

namespace ui {

AttributedString::AttributedString(std::string text, TextAttributes attributes)
    : text_(std::move(text)) {
    // Empty text gets no run, so every lookup returns nothing set.
    if (!text_.empty())
        runs_.push_back({{0, text_.size()}, std::move(attributes)});
}

TextAttributes AttributedString::attributes(size_t at) const {
    TextAttributes merged;
    for (const auto& run : runs_) {
        if (at < run.range.location || at >= run.range.location + run.range.length)
            continue;
        if (run.attributes.font)
            merged.font = run.attributes.font;
        if (run.attributes.foregroundColor)
            merged.foregroundColor = run.attributes.foregroundColor;
    }
    return merged;
}

void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range) {
    if (range.location >= text_.size())
        return;
    // On 10 bytes, {8, 5} becomes {8, 2}; a start at or past the end adds nothing.
    range.length = std::min(range.length, text_.size() - range.location);
    if (range.length > 0)
        runs_.push_back({range, attributes});
}

void AttributedString::append(const AttributedString& other) {
    const size_t offset = text_.size();
    text_ += other.text_;
    for (auto run : other.runs_) {
        run.range.location += offset;
        runs_.push_back(run);
    }
}

} // namespace ui
