/*
 * Checks that text which no screen has coloured uses the dark-style named colours, and that those
 * colours are light enough to read. Each case pairs a control's colour field with the named colour
 * it should hold by default. A last test sets explicit colours and confirms that layout, reuse and
 * showing a cancel button leave them unchanged.
 */
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/SearchBar.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/TextView.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using graphics::Color;

// A text colour of one control, read and written where the control keeps it.
struct TextColourCase {
    const char* name;
    // Returns a reference, so the case reads the control's own field; the closure holds the
    // control's shared_ptr, keeping it alive after `textColourCases` returns.
    std::function<Color&()> colour;
    Color expected;
};

std::vector<TextColourCase> textColourCases() {
    auto label = ui::Label::make();
    auto field = ui::TextField::make();
    auto search = ui::SearchBar::make();
    auto bar = ui::NavigationBar::make();
    // The value1 style is used because it has a detail label for the secondary colour case.
    auto cell = ui::TableViewCell::make(ui::TableViewCellStyle::value1);
    auto header = ui::TableViewHeaderFooterView::make();
    return {
        {"label", [label]() -> Color& { return label->textColor; }, Color::label()},
        {"text field", [field]() -> Color& { return field->textColor; }, Color::label()},
        {"text field placeholder", [field]() -> Color& { return field->placeholderColor; },
         Color::placeholderText()},
        {"search field", [search]() -> Color& { return search->searchTextField()->textColor; },
         Color::label()},
        {"search field placeholder",
         [search]() -> Color& { return search->searchTextField()->placeholderColor; },
         Color::placeholderText()},
        {"navigation title", [bar]() -> Color& { return bar->titleTextColor; }, Color::label()},
        {"table cell text", [cell]() -> Color& { return cell->textLabel()->textColor; },
         Color::label()},
        {"table cell detail", [cell]() -> Color& { return cell->detailTextLabel()->textColor; },
         Color::secondaryLabel()},
        {"table header", [header]() -> Color& { return header->textLabel()->textColor; },
         Color::label()},
    };
}

TEST(DarkAppearance, ControlsDrawUncolouredTextInTheDarkStyleLabelColours) {
    for (const auto& test : textColourCases()) {
        SCOPED_TRACE(test.name);
        const Color colour = test.colour();
        EXPECT_EQ(colour, test.expected);
        // Light enough to read on the black screens.
        EXPECT_GT(std::min({colour.r, colour.g, colour.b}), 0.9);
        // The placeholder colour's alpha of 0.3 sits exactly on this bound.
        EXPECT_GE(colour.a, 0.3);
    }
    // A text view without a colour of its own draws in the label colour (see the renderer).
    EXPECT_FALSE(ui::TextView::make()->textColor);
}

TEST(DarkAppearance, TheNamedColoursAreTheDarkStyleValues) {
    // These equalities tie the expected colours in the cases above to fixed values.
    EXPECT_EQ(Color::label(), Color::white());
    EXPECT_EQ(Color::secondaryLabel(), Color::rgb(235, 235, 245, 0.6));
    EXPECT_EQ(Color::placeholderText(), Color::rgb(235, 235, 245, 0.3));
}

// The kit sets colours of its own only when it makes a part; layout and reuse keep a
// screen's.
TEST(DarkAppearance, AnExplicitColourStaysThroughLayoutAndReuse) {
    const Color chosen = Color::rgb(20, 30, 40);
    auto cell = ui::TableViewCell::make(ui::TableViewCellStyle::subtitle);
    auto header = ui::TableViewHeaderFooterView::make();
    // Gives the search bar a real width and its fixed height, so that the layout pass has room for
    // the field and the cancel button.
    auto search = ui::SearchBar::make(graphics::Rect::make(0, 0, 320, ui::SearchBar::height));
    cell->textLabel()->textColor = chosen;
    cell->detailTextLabel()->textColor = chosen;
    header->textLabel()->textColor = chosen;
    search->searchTextField()->textColor = chosen;
    search->searchTextField()->placeholderColor = chosen;

    cell->layoutIfNeeded();
    cell->prepareForReuse();
    header->layoutIfNeeded();
    header->prepareForReuse();
    // Showing the cancel button forces the search bar to lay out its field again.
    search->setShowsCancelButton(true);
    search->layoutIfNeeded();
    EXPECT_EQ(cell->textLabel()->textColor, chosen);
    EXPECT_EQ(cell->detailTextLabel()->textColor, chosen);
    EXPECT_EQ(header->textLabel()->textColor, chosen);
    EXPECT_EQ(search->searchTextField()->textColor, chosen);
    EXPECT_EQ(search->searchTextField()->placeholderColor, chosen);
}

} // namespace
