/*
 * Draws text-bearing views on a black root of their own size and checks where their ink lands and
 * in what colour, against the sizes ui::boundingRect measures. Ink holds the bounding box of light
 * pixels, inkOf fills it in one scan, and brightest picks the strongest pixel, which stands for
 * the text colour. drawLabel wraps any view in a black root at the origin and renders it at a
 * chosen scale. The tests use these to cover horizontal alignment and vertical centring, wrapping
 * and truncation, per-range colours, text view insets, the editing caret, and default versus
 * chosen colours across labels, fields, search bars, navigation bars and table cells.
 */
#include "render/Renderer.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/SearchBar.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/TextMeasurement.h"
#include "ui/TextView.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using graphics::Color;
using graphics::Rect;

// Where a label's ink lies on the black screen: the columns and rows with light pixels.
struct Ink {
    // Each bound stays -1 until a light pixel is found, so a canvas with no ink leaves all four at
    // -1, which tests read as nothing drawn.
    int left = -1;
    int right = -1;
    int top = -1;
    int bottom = -1;
    // The rightmost inked column among the rows from `rowsFrom` to `rowsTo`.
    int rightmostIn(const render::Canvas& canvas, int rowsFrom, int rowsTo) const {
        int rightmost = -1;
        for (int y = rowsFrom; y <= rowsTo; ++y)
            for (int x = 0; x < canvas.pixelWidth(); ++x)
                if (isInk(canvas.pixel(x, y)))
                    rightmost = std::max(rightmost, x);
        return rightmost;
    }
    // A summed channel value above 0.6, a mean above 0.2, counts as ink against the black
    // background; alpha is ignored.
    static bool isInk(const Color& color) { return color.r + color.g + color.b > 0.6; }
};

// One row-major pass over every pixel, widening the box at each ink pixel.
Ink inkOf(const render::Canvas& canvas) {
    Ink ink;
    for (int y = 0; y < canvas.pixelHeight(); ++y) {
        for (int x = 0; x < canvas.pixelWidth(); ++x) {
            if (!Ink::isInk(canvas.pixel(x, y)))
                continue;
            // left and top need the -1 test because min with the -1 starting value would never
            // rise to a real column or row; right and bottom can use max directly.
            ink.left = ink.left < 0 ? x : std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = ink.top < 0 ? y : std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// Draws the view on a black screen, as the app's screens are.
std::unique_ptr<render::Canvas> drawLabel(const std::shared_ptr<ui::View>& label,
                                          double scale = 1) {
    // The root takes only the view's size and sits at the origin; the tests' views are framed at
    // (0, 0), so each one fills its root.
    auto root = ui::View::make(Rect{{0, 0}, label->frame().size});
    root->setBackgroundColor(Color::black());
    root->addSubview(label);
    // Pixel dimensions are the point size times the scale, truncated to whole pixels.
    auto canvas =
        std::make_unique<render::Canvas>(static_cast<int>(root->bounds().width() * scale),
                                         static_cast<int>(root->bounds().height() * scale));
    render::Renderer renderer;
    renderer.draw(*root, *canvas, scale);
    return canvas;
}

// The brightest pixel: where a glyph covers whole pixels, the text colour over the background.
Color brightest(const render::Canvas& canvas) {
    Color found = Color::black();
    for (int y = 0; y < canvas.pixelHeight(); ++y) {
        for (int x = 0; x < canvas.pixelWidth(); ++x) {
            const Color color = canvas.pixel(x, y);
            if (color.r + color.g + color.b > found.r + found.g + found.b)
                found = color;
        }
    }
    return found;
}

TEST(TextRendering, AlignsAndCentresLabelTextAsMeasured) {
    struct Case {
        const char* name;
        ui::TextAlignment alignment;
        // For centre alignment, for instance, the text starts at (200 − measured width) / 2.
        double expectedLeft; // where the measured text starts
    };
    const double width = 200;
    const double height = 40;
    const auto font = ui::Font::systemFont(17);
    // The size every alignment case is checked against, taken from the same measuring call layout
    // is expected to use.
    const auto measured = ui::boundingRect("Hello", font, 0).size;
    const std::vector<Case> cases{
        {"natural", ui::TextAlignment::natural, 0},
        {"left", ui::TextAlignment::left, 0},
        {"center", ui::TextAlignment::center, (width - measured.width) / 2},
        {"right", ui::TextAlignment::right, width - measured.width},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto label = ui::Label::make(Rect::make(0, 0, width, height));
        label->setText("Hello");
        label->textAlignment = test.alignment;
        const Ink ink = inkOf(*drawLabel(label));
        ASSERT_GE(ink.left, 0) << "nothing drawn";
        // A three-pixel tolerance on both edges allows for antialiased glyph edges and side
        // bearings.
        EXPECT_NEAR(ink.left, test.expectedLeft, 3);
        EXPECT_NEAR(ink.right, test.expectedLeft + measured.width, 3);
        // Glyphs lie inside the measured line, which is centred vertically.
        EXPECT_GE(ink.top, (height - measured.height) / 2 - 1);
        EXPECT_LE(ink.bottom, (height + measured.height) / 2 + 1);
    }
}

TEST(TextRendering, WrapsAndTruncatesByTheLabelsSettings) {
    // Each group of capital Ws is wide, so the whole line is far wider than the 100-point labels
    // below.
    const std::string longText = "WWWW WWWW WWWW WWWW WWWW WWWW";
    const auto font = ui::Font::systemFont(17);
    const double lineHeight = ui::boundingRect("X", font, 0).height();

    // Draws a one-line label of the long text with the given break mode and reports how far right
    // its top rows reach.
    auto singleLine = [&](ui::LineBreakMode mode) {
        auto label = ui::Label::make(Rect::make(0, 0, 100, 30));
        label->setText(longText);
        label->lineBreakMode = mode;
        auto canvas = drawLabel(label);
        const Ink ink = inkOf(*canvas);
        // The capitals' upper half, which an ellipsis leaves blank.
        return ink.rightmostIn(*canvas, ink.top, ink.top + 4);
    };
    // Clipping runs the capitals to the label's edge, reaching column 97 or beyond; tail
    // truncation ends them earlier to make room for the ellipsis, before column 92.
    EXPECT_GE(singleLine(ui::LineBreakMode::byClipping), 97);
    EXPECT_LT(singleLine(ui::LineBreakMode::byTruncatingTail), 92);

    auto wrapped = ui::Label::make(Rect::make(0, 0, 100, 200));
    wrapped->setText(longText);
    // With no line limit the text wraps, so its ink spans more than two and a half line heights
    // and stays within the 100-point width.
    wrapped->setNumberOfLines(0);
    wrapped->lineBreakMode = ui::LineBreakMode::byWordWrapping;
    const Ink all = inkOf(*drawLabel(wrapped));
    EXPECT_GT(all.bottom - all.top, 2.5 * lineHeight);
    EXPECT_LE(all.right, 100);

    // The same label limited to two lines truncates, so its ink is taller than one line height but
    // shorter than two.
    wrapped->setNumberOfLines(2);
    wrapped->lineBreakMode = ui::LineBreakMode::byTruncatingTail;
    const Ink two = inkOf(*drawLabel(wrapped));
    EXPECT_LT(two.bottom - two.top, 2 * lineHeight);
    EXPECT_GT(two.bottom - two.top, lineHeight);
}

TEST(TextRendering, ColoursTextByLabelAndAttributes) {
    auto label = ui::Label::make(Rect::make(0, 0, 120, 40));
    ui::AttributedString text("RRRRBBBB");
    // Sets only a colour over characters 4 to 7, the Bs, leaving the font unset; the Rs have no
    // colour of their own and take the label's textColor.
    text.addAttributes({std::nullopt, Color::rgb(0, 0, 255)}, {4, 4});
    label->setAttributedText(text);
    label->textColor = Color::red();
    label->setFont(ui::Font::boldSystemFont(24));
    auto canvas = drawLabel(label);
    // The measured width of the whole string; its midpoint divides the Rs from the Bs.
    const auto width = ui::boundingRect(text, label->font(), 0).width();
    bool redSeen = false;
    bool blueSeen = false;
    for (int y = 0; y < canvas->pixelHeight(); ++y) {
        for (int x = 0; x < canvas->pixelWidth(); ++x) {
            const auto color = canvas->pixel(x, y);
            const bool leftHalf = x < width / 2;
            // Only pixels close to pure red or pure blue are checked, which skips antialiased
            // edges that blend with black.
            if (color.r > 0.9 && color.g < 0.1 && color.b < 0.1) {
                redSeen = true;
                EXPECT_TRUE(leftHalf) << x;
            }
            if (color.b > 0.9 && color.r < 0.1 && color.g < 0.1) {
                blueSeen = true;
                EXPECT_FALSE(leftHalf) << x;
            }
        }
    }
    EXPECT_TRUE(redSeen);
    EXPECT_TRUE(blueSeen);
}

// The 200-point-tall view leaves room under the text to tell top placement from vertical centring.
TEST(TextRendering, TextViewsWrapFromTheTopInsideTheirInsets) {
    auto view = ui::TextView::make(Rect::make(0, 0, 120, 200));
    view->setText("one two three four five six seven");
    view->setFont(ui::Font::systemFont(15));
    const Ink ink = inkOf(*drawLabel(view));
    const double lineHeight = ui::boundingRect("X", ui::Font::systemFont(15), 0).height();
    ASSERT_GE(ink.top, 0) << "nothing drawn";
    // Glyphs stay inside the line fragment padding on both sides.
    EXPECT_GE(ink.left, ui::TextView::lineFragmentPadding);
    EXPECT_LE(ink.right, 120 - ui::TextView::lineFragmentPadding);
    EXPECT_GE(ink.top, view->textContainerInset.top);
    // The first line's ink starts inside the top inset band, within one line height of the inset.
    EXPECT_LT(ink.top, view->textContainerInset.top + lineHeight);
    EXPECT_GT(ink.bottom - ink.top, 2 * lineHeight) << "wrapped over several lines";
    // Several wrapped lines still end above row 100, the view's middle, so the text starts at the
    // top rather than being centred.
    EXPECT_LT(ink.bottom, 100) << "from the top, not centred";
}

// The caret stands after the last character, where the alignment puts the line, and only while
// the view is edited.
TEST(TextRendering, TextViewsDrawACaretAfterTheirTextWhileEdited) {
    const double width = 200;
    const double padding = ui::TextView::lineFragmentPadding;
    const ui::Font font = ui::Font::systemFont(20);
    const double lineHeight = ui::boundingRect("X", font, 0).height();
    // A caret is a bar a couple of pixels wide.
    const int caretWide = 3;
    // Builds a fresh text view with the given text and alignment, makes it first responder only
    // when editing is asked for, and returns the drawn ink.
    auto viewWith = [&](const std::string& text, ui::TextAlignment alignment, bool editing) {
        auto view = ui::TextView::make(Rect::make(0, 0, width, 100));
        view->setFont(font);
        view->textAlignment = alignment;
        view->setText(text);
        if (editing)
            view->becomeFirstResponder();
        return inkOf(*drawLabel(view));
    };
    struct Case {
        const char* name;
        std::string text;
        ui::TextAlignment alignment;
        double caretX; // where the empty line's caret stands
    };
    // On an empty line the caret stands at the padding for natural alignment, at the middle for
    // centre (100), and at the width less the padding for right.
    const Case emptyLines[] = {
        {"natural", "", ui::TextAlignment::natural, padding},
        {"centred", "", ui::TextAlignment::center, width / 2},
        {"right", "", ui::TextAlignment::right, width - padding},
    };
    for (const auto& c : emptyLines) {
        SCOPED_TRACE(c.name);
        // Without editing an empty view draws nothing at all, so every Ink bound stays -1.
        EXPECT_EQ(viewWith(c.text, c.alignment, false).top, -1) << "nothing without editing";
        const Ink caret = viewWith(c.text, c.alignment, true);
        ASSERT_GE(caret.top, 0) << "no caret";
        EXPECT_LE(caret.right - caret.left, caretWide);
        // The caret's centre column; ink in columns 99 and 100, for example, gives (99 + 100 + 1)
        // / 2 = 100.
        EXPECT_NEAR((caret.left + caret.right + 1) / 2.0, c.caretX, caretWide);
        // The caret's inclusive height in rows matches a line height within three pixels.
        EXPECT_NEAR(caret.bottom - caret.top + 1, lineHeight, 3);
    }

    // The same centred text drawn without and then with the caret, so the difference between the
    // two inks is the caret alone.
    const Ink text = viewWith("HH", ui::TextAlignment::center, false);
    const Ink edited = viewWith("HH", ui::TextAlignment::center, true);
    EXPECT_GT(edited.right, text.right + 1) << "after the text";
    EXPECT_LE(edited.right, text.right + caretWide + 2);
    // An unchanged left edge means the caret is added after the line without moving the centred
    // text.
    EXPECT_EQ(edited.left, text.left);

    // After a trailing line break the caret goes onto the next line, so the ink spans more than
    // one and a half line heights.
    const Ink nextLine = viewWith("HH\n", ui::TextAlignment::natural, true);
    EXPECT_GT(nextLine.bottom - nextLine.top, 1.5 * lineHeight) << "on the line after the break";
}

// Text that no screen colours reads on the black screens, in the dark style's label colours;
// a colour a screen sets is the one drawn.
TEST(TextRendering, DrawsUncolouredTextLightOnBlackAndKeepsChosenColours) {
    struct Case {
        const char* name;
        std::shared_ptr<ui::View> view;
        // Sets the colour a screen would choose.
        std::function<void(const Color&)> choose;
        // The colour expected with nothing set; translucent defaults go through over so they can
        // be compared with drawn pixels.
        Color expected; // the default, over black
    };
    const auto frame = Rect::make(0, 0, 160, 44);
    auto label = ui::Label::make(frame);
    label->setText("HHHH");
    auto textView = ui::TextView::make(frame);
    textView->setText("HHHH");
    textView->setFont(ui::Font::systemFont(17));
    auto field = ui::TextField::make(frame);
    field->setText("HHHH");
    auto placeholder = ui::TextField::make(frame);
    placeholder->placeholder = "HHHH";
    auto search = ui::SearchBar::make(Rect::make(0, 0, 160, ui::SearchBar::height));
    search->setText("HHHH");
    // Lays out the search bar's subviews so its text field has a frame before drawing.
    search->layoutIfNeeded();
    auto bar = ui::NavigationBar::make();
    bar->setFrame(frame);
    auto item = ui::NavigationItem::make();
    item->title = "HHHH";
    bar->setItems({item});
    auto cell = ui::TableViewCell::make(ui::TableViewCellStyle::value1);
    cell->setFrame(frame);
    cell->detailTextLabel()->setText("HHHH");
    // Lays out the cell so its detail label has a frame before drawing.
    cell->layoutIfNeeded();
    // Composites a colour over black by multiplying each channel by its alpha; white at alpha 0.5
    // shows as 0.5 grey.
    const auto over = [](const Color& color) {
        return Color{color.r * color.a, color.g * color.a, color.b * color.a, 1};
    };
    // Each case keeps its own view and a setter that writes that view's text colour property, so
    // changing one case leaves the others untouched.
    const std::vector<Case> cases{
        {"label", label, [&](const Color& c) { label->textColor = c; }, Color::label()},
        {"text view", textView, [&](const Color& c) { textView->textColor = c; }, Color::label()},
        {"text field", field, [&](const Color& c) { field->textColor = c; }, Color::label()},
        {"placeholder", placeholder, [&](const Color& c) { placeholder->placeholderColor = c; },
         over(Color::placeholderText())},
        {"search field", search, [&](const Color& c) { search->searchTextField()->textColor = c; },
         Color::label()},
        {"navigation title", bar, [&](const Color& c) { bar->titleTextColor = c; }, Color::label()},
        {"table cell detail", cell, [&](const Color& c) { cell->detailTextLabel()->textColor = c; },
         over(Color::secondaryLabel())},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Scale 2 lets glyph strokes cover whole pixels, so the brightest pixel shows the full
        // text colour and not an edge blend.
        const Color shown = brightest(*drawLabel(test.view, 2));
        EXPECT_NEAR(shown.r, test.expected.r, 0.06);
        EXPECT_NEAR(shown.g, test.expected.g, 0.06);
        EXPECT_NEAR(shown.b, test.expected.b, 0.06);

        // The setter changes the view in place, and the same view is then drawn again to check
        // that the chosen colour replaces the default.
        test.choose(Color::red());
        const Color chosen = brightest(*drawLabel(test.view, 2));
        EXPECT_GT(chosen.r, 0.9);
        EXPECT_LT(chosen.g, 0.1);
        EXPECT_LT(chosen.b, 0.1);
    }
}

} // namespace
