/*
 * Tests the detail screen's font picker. Before the screen's configuration runs, the picker is
 * empty. After it runs, the picker lists every installed family in that family's own font under
 * one sample text and marks the cell of the edited text's family. Tapping a cell restyles the
 * edited text, and a cell's selection restyles its label in an animation. The fixture opens a
 * screen and makes its picker visible and laid out. Helpers then find a family's row in
 * fontsArray, scroll that row into view before fetching its cell, and read marks from each cell's
 * selected state after the picker is reloaded.
 */
#include "DetailFixture.h"
#include "Varnelo/detail/FontCollectionViewCell.h"
#include "Varnelo/detail/GifDetailRules.h"
#include "dispatch/MainLoop.h"
#include "ui/Font.h"
#include "ui/TextView.h"

#include <algorithm>

namespace detailtest {
namespace {

using varnelo::FontCollectionViewCell;
using varnelo::GifDetailViewController;

// fontconfig's metric-compatible stand-in for Arial.
constexpr const char* arialFamily = "Liberation Sans";
// A second installed family, used wherever a test needs a family other than Liberation Sans.
constexpr const char* otherFamily = "DejaVu Serif";

// Builds a text view that belongs to no screen, with the given font or none; tests pass it to
// textViewDidBeginEditing to make it the edited text.
std::shared_ptr<ui::TextView> textIn(std::optional<ui::Font> font) {
    auto text = ui::TextView::make(graphics::Rect::make(0, 0, 200, 60));
    text->setFont(std::move(font));
    return text;
}

// What a cell's label shows for a family: its font at 18 points, or the label's default.
ui::Font labelFontFor(const std::string& family) {
    // Font::named yields nothing for a family it cannot load, so the fallback is the 17-point
    // system font; the listing test compares each label with this value.
    return ui::Font::named(family, varnelo::gifdetail::pickerFontSize)
        .value_or(ui::Font::systemFont(17));
}

// Shares the opened screen and its picker between the helpers; both are set only by openPicker,
// which every helper below assumes has run.
class FontPicker : public DetailScreen {
protected:
    // Opens the screen and shows its picker as typing would; the configuration has run.
    void openPicker() {
        detail = open(item("1", "A title"));
        picker = detail->collectionView();
        ASSERT_TRUE(picker);
        // The picker starts transparent, so alpha is forced to 1 and layout run so that it creates
        // cells the helpers can fetch.
        picker->setAlpha(1);
        picker->layoutIfNeeded();
    }

    int indexOf(const std::string& family) const {
        const auto& all = detail->fontsArray();
        const auto found = std::find(all.begin(), all.end(), family);
        // EXPECT rather than ASSERT, since gtest's fatal assertions only work in functions
        // returning void; a missing family therefore yields the list's size, one past the last
        // row.
        EXPECT_NE(found, all.end()) << family << " is not installed";
        return static_cast<int>(found - all.begin());
    }

    // The cell of the item, scrolled into view.
    std::shared_ptr<FontCollectionViewCell> cellAt(int item) {
        const auto path = ui::IndexPath::make(item, 0);
        // Scrolling without animation brings the cell into view at once; the cast yields null when
        // there is no cell or it is of another class, which callers check.
        picker->scrollToItem(path, ui::ScrollPosition::centeredHorizontally, false);
        return std::dynamic_pointer_cast<FontCollectionViewCell>(picker->cellForItem(path));
    }
    std::shared_ptr<FontCollectionViewCell> cellOf(const std::string& family) {
        return cellAt(indexOf(family));
    }

    // Taps the family's cell and lets the picker lay out its reloaded items.
    void pick(const std::string& family) {
        const auto cell = cellOf(family);
        ASSERT_TRUE(cell);
        // Tapping through the driver goes through the picker's own selection path; the layout
        // afterwards gives the reloaded items their cells before they are inspected.
        ASSERT_TRUE(driver->tap(*cell));
        picker->layoutIfNeeded();
    }

    // The families whose cells are marked, each cell brought into view in turn.
    std::vector<std::string> markedFamilies() {
        std::vector<std::string> marked;
        // Every row is scrolled into view in turn, so marks are read from all cells and not only
        // the visible ones; names come from fontsArray at the same row, so they follow its order.
        for (int row = 0; row < picker->numberOfItems(0); ++row) {
            const auto cell = cellAt(row);
            EXPECT_TRUE(cell);
            if (cell && cell->isSelected())
                marked.push_back(detail->fontsArray().at(row));
        }
        return marked;
    }

    std::shared_ptr<GifDetailViewController> detail;
    std::shared_ptr<ui::CollectionView> picker;
};

TEST_F(FontPicker, HasNoItemsBeforeTheConfiguration) {
    // Built without presenting, so loading the view does not run the configuration: the picker
    // exists, already wired to the screen, but has no items and is fully transparent.
    auto screen = makeDetail(item("1"));
    (void)screen->view();
    const auto fonts = screen->collectionView();
    ASSERT_TRUE(fonts);
    EXPECT_EQ(fonts->dataSource(), screen);
    EXPECT_EQ(fonts->delegate(), screen);
    fonts->layoutIfNeeded();
    EXPECT_EQ(fonts->numberOfItems(0), 0);
    EXPECT_TRUE(fonts->visibleCells().empty());
    EXPECT_EQ(fonts->alpha(), 0);
}

TEST_F(FontPicker, ListsTheInstalledFamiliesEachInItsFontUnderTheSameSample) {
    openPicker();
    const auto families = ui::Font::familyNames();
    // The picker's rows follow fontsArray, so equality with familyNames in the same order lets the
    // loop below index families by row.
    ASSERT_EQ(detail->fontsArray(), families);
    ASSERT_EQ(picker->numberOfItems(0), static_cast<int>(families.size()));
    // Any section is answered with the whole list.
    EXPECT_EQ(detail->numberOfItemsInSection(*picker, 3), static_cast<int>(families.size()));

    // Empty until the first row, where value_or compares the label with itself; from then on every
    // label must show that first row's text.
    std::optional<std::string> sample;
    for (int row = 0; row < static_cast<int>(families.size()); ++row) {
        SCOPED_TRACE(families[row]);
        const auto cell = cellAt(row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->reuseIdentifier(), FontCollectionViewCell::identifier);
        const auto label = cell->fontLabel();
        ASSERT_TRUE(label);
        ASSERT_TRUE(label->text() && !label->text()->empty());
        EXPECT_EQ(label->text(), sample.value_or(*label->text()));
        sample = label->text();
        // Two checks: equality with the expected font, and that the font shown really carries the
        // row's family name.
        EXPECT_EQ(label->font(), labelFontFor(families[row]));
        EXPECT_EQ(label->font().familyName(), families[row]);
        // No text is being edited, so no row is marked.
        EXPECT_FALSE(cell->isSelected());
    }
    // Fetched again by name, so Liberation Sans is known to be listed and drawn in its own family.
    const auto arial = cellOf(arialFamily);
    ASSERT_TRUE(arial);
    EXPECT_EQ(arial->fontLabel()->font().familyName(), arialFamily);
}

TEST_F(FontPicker, MarksOnlyTheFamilyOfTheEditedText) {
    openPicker();
    // Asking for "Arial" resolves to Liberation Sans, as the assertion pins, so the mark is
    // expected under the resolved name.
    const auto arial = ui::Font::named("Arial", 35);
    ASSERT_TRUE(arial);
    ASSERT_EQ(arial->familyName(), arialFamily);
    // The test itself reloads and lays out after each change to the edited text, so the cells are
    // configured against its current font.
    detail->textViewDidBeginEditing(*textIn(arial));
    picker->reloadData();
    picker->layoutIfNeeded();
    EXPECT_EQ(markedFamilies(), std::vector<std::string>{arialFamily});

    // A text without a font matches no family.
    detail->activeTextView()->setFont(std::nullopt);
    picker->reloadData();
    picker->layoutIfNeeded();
    EXPECT_TRUE(markedFamilies().empty());
}

TEST_F(FontPicker, ATapGivesTheEditedTextTheFamilyAtItsSizeAndMarksIt) {
    const struct {
        const char* name;
        std::optional<ui::Font> font;
        double expectedSize;
    } cases[] = {
        {"pinched to 60", ui::Font::named("Arial", 60), 60},
        {"default size", ui::Font::named(otherFamily, 35), 35},
        {"no font", std::nullopt, varnelo::gifdetail::pickerFontSize},
    };
    openPicker();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Each case edits a new text view while the picker still holds the previous case's mark,
        // so the single mark checked below also shows that the old one was cleared.
        const auto text = textIn(each.font);
        detail->textViewDidBeginEditing(*text);
        // The chosen family always differs from the text's current one. "pinched to 60" starts in
        // Liberation Sans and gets DejaVu Serif at 60. "default size" starts in DejaVu Serif and
        // gets Liberation Sans at 35. With no font, the text gets DejaVu Serif at the picker's
        // size.
        const std::string chosen =
            text->font() && text->font()->familyName() == otherFamily ? arialFamily : otherFamily;
        pick(chosen);
        ASSERT_TRUE(text->font());
        EXPECT_EQ(*text->font(), ui::Font::named(chosen, each.expectedSize));
        EXPECT_EQ(text->font()->familyName(), chosen);
        // The picker was reloaded: its own selection from the tap is gone, the mark is the
        // data source's.
        EXPECT_TRUE(picker->indexPathsForSelectedItems().empty());
        EXPECT_EQ(markedFamilies(), std::vector<std::string>{chosen});
    }
}

TEST_F(FontPicker, ATapWithNoTextEditedChangesNothingAndMarksNothing) {
    openPicker();
    // Never handed to the screen; its unchanged font shows that a tap with nothing edited touches
    // no text.
    const auto bystander = textIn(ui::Font::named(otherFamily, 30));
    pick(arialFamily);
    EXPECT_EQ(bystander->font(), ui::Font::named(otherFamily, 30));
    // The row count is unchanged, and neither the picker's selection nor the data source's marks
    // keep anything from the tap.
    EXPECT_EQ(picker->numberOfItems(0), static_cast<int>(detail->fontsArray().size()));
    EXPECT_TRUE(picker->indexPathsForSelectedItems().empty());
    EXPECT_TRUE(markedFamilies().empty());
}

TEST_F(FontPicker, SelectionRestylesTheLabelInAnAnimation) {
    openPicker();
    const auto cell = cellAt(0);
    ASSERT_TRUE(cell);
    const auto label = cell->fontLabel();
    ASSERT_TRUE(label);
    const struct {
        bool selected;
        double cornerRadius;
        graphics::Color background;
    } cases[] = {
        {true, FontCollectionViewCell::selectedCornerRadius, graphics::Color::systemPurple()},
        {false, 0, graphics::Color::clear()},
        {true, FontCollectionViewCell::selectedCornerRadius, graphics::Color::systemPurple()},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.selected ? "selected" : "deselected");
        // Set on the cell directly rather than through the picker, so only the cell's own restyle
        // is under test; the third case reselects after a deselection.
        cell->setSelected(each.selected);
        EXPECT_EQ(cell->isSelected(), each.selected);
        EXPECT_EQ(label->layer()->cornerRadius(), each.cornerRadius);
        EXPECT_TRUE(label->layer()->masksToBounds());
        // A label with no background colour counts as clear.
        EXPECT_EQ(label->backgroundColor().value_or(graphics::Color::clear()), each.background);
        // Each change must leave an animation lasting restyleDuration under both layer keys.
        for (const char* key : {"cornerRadius", "backgroundColor"}) {
            const auto animation = label->layer()->animation(key);
            ASSERT_TRUE(animation) << key;
            EXPECT_EQ(animation->timing.duration, FontCollectionViewCell::restyleDuration);
        }
    }
}

} // namespace
} // namespace detailtest
