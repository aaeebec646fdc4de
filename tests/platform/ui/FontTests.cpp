/*
 * Checks font lookup, text measurement and labels against the installed faces. Font::named accepts
 * an exact face name, a family name or a known alias, and gives an empty optional for anything
 * else. boundingRect measures plain or attributed text: a width of 0 measures one unwrapped line,
 * and a positive width wraps at that width. The label cases go through the same measurement, via
 * isTruncated and sizeThatFits.
 */
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/TextMeasurement.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

TEST(Font, FindsFacesFamiliesAndAliases) {
    struct Case {
        const char* name;
        const char* fontName;
        const char* familyName;
    };
    // Rows are {name asked for, face found, family}. A family name such as "Liberation Mono" finds
    // the plain face. Aliases of other fonts land on the matching Liberation face and keep the
    // bold style of "Arial-BoldMT" and "HelveticaNeue-Bold".
    const Case cases[] = {
        {"DejaVuSans-Bold", "DejaVuSans-Bold", "DejaVu Sans"},
        {"LiberationSerif-Italic", "LiberationSerif-Italic", "Liberation Serif"},
        {"Liberation Mono", "LiberationMono", "Liberation Mono"},
        {"Arial", "LiberationSans", "Liberation Sans"},
        {"Arial-BoldMT", "LiberationSans-Bold", "Liberation Sans"},
        {"Helvetica", "LiberationSans", "Liberation Sans"},
        {"HelveticaNeue-Bold", "LiberationSans-Bold", "Liberation Sans"},
        {"Times New Roman", "LiberationSerif", "Liberation Serif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto font = ui::Font::named(c.name, 22);
        ASSERT_TRUE(font.has_value());
        EXPECT_EQ(font->fontName(), c.fontName);
        EXPECT_EQ(font->familyName(), c.familyName);
        EXPECT_EQ(font->pointSize(), 22);
    }
}

TEST(Font, UnknownNamesGiveNoFont) {
    // The empty string is among the names that find nothing.
    for (const char* name : {"system", "Zapfino", "NoSuchFace-Bold", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ui::Font::named(name, 12).has_value());
    }
}

TEST(Font, SystemFontsAndFamilies) {
    const auto regular = ui::Font::systemFont(21);
    const auto bold = ui::Font::boldSystemFont(21);
    EXPECT_EQ(regular.pointSize(), 21);
    EXPECT_EQ(regular.familyName(), bold.familyName());
    // Both system fonts share one family, and the bold one has the greater weight.
    EXPECT_GT(bold.weight(), regular.weight());

    const auto families = ui::Font::familyNames();
    // familyNames comes back sorted, and fontNames lists the faces of a single family.
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    for (const char* family : {"DejaVu Sans", "Liberation Sans", "Liberation Serif"}) {
        SCOPED_TRACE(family);
        EXPECT_NE(std::find(families.begin(), families.end(), family), families.end());
    }
    const auto faces = ui::Font::fontNames("Liberation Sans");
    EXPECT_NE(std::find(faces.begin(), faces.end(), "LiberationSans-Bold"), faces.end());
}

// A family name finds a face of that family even when the family lacks the plain style.
TEST(Font, EveryInstalledFamilyFindsItself) {
    for (const auto& family : ui::Font::familyNames()) {
        SCOPED_TRACE(family);
        const auto font = ui::Font::named(family, 14);
        ASSERT_TRUE(font.has_value());
        EXPECT_EQ(font->familyName(), family);
    }
}

TEST(Font, ResizingKeepsTheFace) {
    const auto font = *ui::Font::named("DejaVuSans-Bold", 10);
    // withSize keeps the face name and takes the new point size.
    const auto larger = font.withSize(30);
    EXPECT_EQ(larger.fontName(), font.fontName());
    EXPECT_EQ(larger.pointSize(), 30);
}

TEST(TextMeasurement, GrowsWithTextAndSizeAndWrapsAtTheWidth) {
    const auto font = *ui::Font::named("Liberation Sans", 20);
    // A width of 0 puts no limit on the line, so this is the text's natural size on one line:
    // between 80 and 120 wide at 20 points.
    const auto line = ui::boundingRect("No Results", font, 0);
    EXPECT_EQ(line.origin, (graphics::Point{0, 0}));
    EXPECT_GT(line.width(), 80);
    EXPECT_LT(line.width(), 120);
    EXPECT_GT(line.height(), 20);
    EXPECT_LT(line.height(), 30);

    EXPECT_GT(ui::boundingRect("No Results at all", font, 0).width(), line.width());
    EXPECT_GT(ui::boundingRect("No Results", font.withSize(40), 0).height(), line.height());

    // At 80 points wide the two words fall onto two lines, so the height roughly doubles, within
    // one point.
    const auto wrapped = ui::boundingRect("No Results", font, 80);
    EXPECT_NEAR(wrapped.height(), 2 * line.height(), 1);
    EXPECT_LE(wrapped.width(), 80);

    const auto broken = ui::boundingRect("Supercalifragilistic", font, 50);
    EXPECT_GT(broken.height(), line.height()) << "a word wider than the line breaks inside";
    // Empty text measures zero wide even with room to spare.
    EXPECT_EQ(ui::boundingRect("", font, 100).width(), 0);
}

TEST(TextMeasurement, AttributedRunsUseTheirOwnFonts) {
    const auto small = ui::Font::systemFont(12);
    ui::AttributedString text("trending cats");
    const auto plain = ui::boundingRect(text, small, 0);
    // The range {9, 4} covers "cats", since "trending" is eight characters and a space follows.
    // Those four characters grow to 30 points and raise both width and height.
    text.addAttributes({ui::Font::systemFont(30), std::nullopt}, {9, 4});
    const auto mixed = ui::boundingRect(text, small, 0);
    EXPECT_GT(mixed.width(), plain.width());
    EXPECT_GT(mixed.height(), plain.height());
}

// How screens decide that a label cuts its text: the text measured at the label's width
// needs more height than the label has.
bool isTruncated(const ui::Label& label) {
    // A label with no text at all is never counted as cut.
    if (!label.text())
        return false;
    // Measuring at the frame's width leaves only height to decide. A zero-height label with empty
    // text still counts as cut, because the empty text measures some height.
    return label.bounds().height() <
           ui::boundingRect(*label.text(), label.font(), label.frame().width()).height();
}

TEST(TextMeasurement, TellsWhetherALabelTruncates) {
    struct Case {
        const char* text;
        double width;
        double height;
        bool truncated;
    };
    // The long title needs more than 30 points at 200 wide but fits in 200. The last row is the
    // zero-height case.
    const Case cases[] = {
        {"Short", 200, 30, false},
        {"A much longer title that needs several lines", 200, 30, true},
        {"A much longer title that needs several lines", 200, 200, false},
        {"", 10, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto label = ui::Label::make(graphics::Rect::make(0, 0, c.width, c.height));
        label->setFont(*ui::Font::named("HelveticaNeue-Bold", 22));
        label->setText(std::string(c.text));
        EXPECT_EQ(isTruncated(*label), c.truncated);
    }
    // A fresh label has no text.
    EXPECT_FALSE(isTruncated(*ui::Label::make()));
}

TEST(Label, SizeThatFitsHonoursTheLineCount) {
    auto label = ui::Label::make();
    label->setText("one two three four five six seven eight nine ten");
    // Starts from the label's default line count, which this result shows to be a single line,
    // since it runs past 100. Setting 0 then lifts the limit and wraps within the width.
    const auto oneLine = label->sizeThatFits({100, 1000});
    label->setNumberOfLines(0);
    const auto unlimited = label->sizeThatFits({100, 1000});
    label->setNumberOfLines(2);
    const auto twoLines = label->sizeThatFits({100, 1000});
    EXPECT_GT(oneLine.width, 100) << "one line does not wrap";
    EXPECT_LE(unlimited.width, 100);
    EXPECT_GT(unlimited.height, twoLines.height);
    // Two lines are about twice one line's height, within a point, and less than the unlimited
    // case needs.
    EXPECT_NEAR(twoLines.height, 2 * oneLine.height, 1);
}

TEST(Label, AttributedTextSetsTheTextAndPlainTextDropsTheAttributes) {
    auto label = ui::Label::make();
    ui::AttributedString styled("cats", {std::nullopt, graphics::Color::gray()});
    // The range {0, 2} turns "ca" white and leaves "ts" gray, which is what reading the attributes
    // at 1 and 2 shows.
    styled.addAttributes({std::nullopt, graphics::Color::white()}, {0, 2});
    label->setAttributedText(styled);
    EXPECT_EQ(label->text(), "cats");
    EXPECT_EQ(label->attributedText()->attributes(1).foregroundColor, graphics::Color::white());
    EXPECT_EQ(label->attributedText()->attributes(2).foregroundColor, graphics::Color::gray());
    // Plain text replaces the attributed text outright.
    label->setText("dogs");
    EXPECT_FALSE(label->attributedText().has_value());
}

} // namespace
