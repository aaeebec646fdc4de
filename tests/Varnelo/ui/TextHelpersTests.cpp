/*
 * Checks the label, text field and attributed-text helpers: when a label counts as truncated, the
 * underline-shadow look for text fields, and how suggestion titles are lower-cased with the typed
 * part white on grey. Each case builds a view or string, applies one helper and reads back its
 * layer or attributes.
 */
#include "Varnelo/ui/AttributedTextHelpers.h"
#include "Varnelo/ui/LabelHelpers.h"
#include "Varnelo/ui/TextFieldHelpers.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/TextMeasurement.h"

#include <gtest/gtest.h>

namespace {

using graphics::Color;

// The colour of each suggestion-title character outside the matched part, also used as the base
// colour of the test string.
const Color grey = Color::fromWhite(0.56);

TEST(LabelHelpers, IsTruncatedWhenTheTextNeedsMoreHeightThanTheLabelHas) {
    const std::string text = "A title long enough to wrap onto a second line in a narrow label";
    const auto font = ui::Font::systemFont(17);
    // The height this text takes when wrapped at the label's 120-point width; the cases sit on
    // either side of it.
    const double needed = ui::boundingRect(text, font, 120).size.height;
    struct Case {
        const char* name;
        std::optional<std::string> text;
        double height;
        bool truncated;
    };
    // No text never truncates, even in a 1-point label; a label exactly as tall as needed is not
    // truncated while 0.01 short is, so only strictly less height counts.
    const Case cases[] = {
        {"no text", std::nullopt, 1, false},  {"exactly as tall", text, needed, false},
        {"taller", text, needed + 10, false}, {"a hair short", text, needed - 0.01, true},
        {"one line", text, 20, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto label = ui::Label::make(graphics::Rect::make(0, 0, 120, testCase.height));
        label->setFont(font);
        label->setText(testCase.text);
        EXPECT_EQ(varnelo::isTruncated(*label), testCase.truncated);
    }
}

TEST(TextFieldHelpers, UnderlineStyleIsAHardColouredShadowUnderAWhiteField) {
    auto field = ui::TextField::make();
    // Both are set opposite to what the style wants, so the test shows that the helper overrides
    // them.
    field->borderStyle = ui::BorderStyle::roundedRect;
    field->layer()->setMasksToBounds(true);
    varnelo::applyUnderlineShadowStyle(*field);

    const auto& layer = *field->layer();
    EXPECT_EQ(field->borderStyle, ui::BorderStyle::none);
    EXPECT_EQ(layer.backgroundColor(), Color::white());
    EXPECT_FALSE(layer.masksToBounds());
    EXPECT_EQ(layer.shadowColor(), Color::rgb(250, 125, 104));
    EXPECT_EQ(layer.shadowOffset(), (graphics::Size{0, 0.6}));
    EXPECT_EQ(layer.shadowOpacity(), 0.75);
    EXPECT_EQ(layer.shadowRadius(), 0);
}

TEST(AttributedTextHelpers, SuggestionTitlesAreLowerCaseWithTheTypedPartWhite) {
    struct Case {
        const char* suggestion;
        const char* typed;
        const char* title;
        std::optional<ui::TextRange> white;
    };
    // Matching ignores case and the range lies in the lower-cased title, so "cat" sits at 6 in
    // "funny cats". Offsets count UTF-8 bytes, where é takes two, so "école " spans 7 and "été" 5.
    // No match, or empty typing, leaves the whole title grey.
    const Case cases[] = {
        {"Cats", "CA", "cats", ui::TextRange{0, 2}},
        {"Funny Cats", "cat", "funny cats", ui::TextRange{6, 3}},
        {"Cats", "dog", "cats", std::nullopt},
        {"Cats", "", "cats", std::nullopt},
        {"ÉCOLE Été", "été", "école été", ui::TextRange{7, 5}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.suggestion + std::string(" / ") + testCase.typed);
        const auto title = varnelo::suggestionTitle(testCase.suggestion, testCase.typed);
        EXPECT_EQ(title.string(), testCase.title);
        for (size_t at = 0; at < title.length(); ++at) {
            const auto attributes = title.attributes(at);
            const bool white = testCase.white && at >= testCase.white->location &&
                               at < testCase.white->location + testCase.white->length;
            EXPECT_EQ(attributes.foregroundColor, white ? Color::white() : grey) << at;
            // Every character, white or grey, uses the 21-point system font.
            EXPECT_EQ(attributes.font, ui::Font::systemFont(21)) << at;
        }
    }
}

TEST(AttributedTextHelpers, SetSuggestionTitleFillsTheCellsLabel) {
    auto cell = ui::TableViewCell::make();
    varnelo::setSuggestionTitle(*cell, "Dance", "da");
    EXPECT_EQ(cell->textLabel()->attributedText(), varnelo::suggestionTitle("Dance", "da"));
    // The label's plain text is the lower-cased title.
    EXPECT_EQ(cell->textLabel()->text(), "dance");
}

TEST(AttributedTextHelpers, SetWhiteColorColoursOnlyTheFirstOccurrence) {
    ui::AttributedString string("go go go", {.font = std::nullopt, .foregroundColor = grey});
    varnelo::setWhiteColor(string, "go");
    // Only the first "go", positions 0 and 1, turns white; position 3 starts the second one and
    // stays grey.
    EXPECT_EQ(string.attributes(0).foregroundColor, Color::white());
    EXPECT_EQ(string.attributes(1).foregroundColor, Color::white());
    EXPECT_EQ(string.attributes(3).foregroundColor, grey);

    const auto before = string;
    // Matching here is case-sensitive, so "GO" finds nothing, and an empty text colours nothing;
    // the string is left unchanged.
    varnelo::setWhiteColor(string, "GO");
    varnelo::setWhiteColor(string, "");
    EXPECT_EQ(string, before);
}

} // namespace
