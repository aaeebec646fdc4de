/*
 * Tests text entry driven through an InputDriver on a window. It covers which control holds first
 * responder, what typed keys do to a text view, how a text view sizes to its text, and what a
 * search bar hosted in a navigation item reports. Editor takes all four delegate roles and logs
 * each callback by name, so each test states the expected order as one list. Tests show a root
 * controller with testsupport::showInWindow before driving input.
 */
#include "support/UiSupport.h"
#include "ui/InputDriver.h"
#include "ui/NavigationController.h"
#include "ui/SearchController.h"
#include "ui/TextView.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using graphics::Rect;
using graphics::Size;
using Log = std::vector<std::string>;

// Logs what a text field, a text view and a search bar tell their delegates.
class Editor : public ui::TextFieldDelegate,
               public ui::TextViewDelegate,
               public ui::SearchBarDelegate,
               public ui::SearchResultsUpdating {
public:
    Log log;
    // When false, textViewShouldChangeText refuses every edit; the typing test sets it to show
    // that refused keys change neither the text nor the log.
    bool allowsChange = true;

    void textFieldDidBeginEditing(ui::TextField&) override { log.push_back("field begin"); }
    void textFieldDidEndEditing(ui::TextField&) override { log.push_back("field end"); }
    void textViewDidBeginEditing(ui::TextView&) override { log.push_back("view begin"); }
    void textViewDidEndEditing(ui::TextView&) override { log.push_back("view end"); }
    bool textViewShouldChangeText(ui::TextView&, ui::TextRange, const std::string&) override {
        return allowsChange;
    }
    // Logs the whole text after each change, so each accepted edit appears as one entry.
    void textViewDidChange(ui::TextView& view) override { log.push_back("changed " + view.text()); }

    void searchBarTextDidBeginEditing(ui::SearchBar&) override { log.push_back("bar begin"); }
    void textDidChange(ui::SearchBar&, const std::string& text) override {
        log.push_back("bar text " + text);
    }
    void searchBarSearchButtonClicked(ui::SearchBar& bar) override {
        log.push_back("search " + bar.text());
    }
    void searchBarCancelButtonClicked(ui::SearchBar&) override { log.push_back("cancel"); }
    void updateSearchResults(ui::SearchController& controller) override {
        log.push_back(std::string("update ") + (controller.isActive() ? "active" : "inactive"));
    }
};

class TextInputTest : public ::testing::Test {
protected:
    std::shared_ptr<ui::Window> window = ui::Window::make();
    std::shared_ptr<Editor> editor = std::make_shared<Editor>();
    // The driver sends taps and keys through this window, so a control must be inside it to
    // receive them.
    ui::InputDriver driver{window};

    void show(const std::shared_ptr<ui::ViewController>& root) {
        testsupport::showInWindow(*window, root);
    }
};

TEST_F(TextInputTest, BecomingFirstResponderEndsTheOtherEditingFirst) {
    auto field = ui::TextField::make(Rect::make(20, 100, 200, 40));
    auto text = ui::TextView::make(Rect::make(20, 200, 200, 100));
    field->delegate = editor;
    text->delegate = editor;
    show(ui::ViewController::make([&](ui::ViewController&) {
        auto root = ui::View::make(window->bounds());
        root->addSubview(field);
        root->addSubview(text);
        return root;
    }));
    EXPECT_FALSE(window->isKeyboardShown());

    driver.tap(*field);
    EXPECT_TRUE(window->isKeyboardShown());
    // Tapping the text view ends the field's editing before the view begins, as the log order
    // shows.
    driver.tap(*text);
    EXPECT_EQ(editor->log, (Log{"field begin", "field end", "view begin"}));
    EXPECT_EQ(window->firstResponder(), text);

    // The field takes first responder back, which ends the text view first; endEditing then ends
    // the field and reports success.
    EXPECT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(window->endEditing());
    EXPECT_EQ(editor->log, (Log{"field begin", "field end", "view begin", "view end", "field begin",
                                "field end"}));
    EXPECT_FALSE(window->isKeyboardShown());
}

TEST_F(TextInputTest, TextViewTakesTypingWhileItEdits) {
    auto text = ui::TextView::make(Rect::make(0, 100, 300, 100));
    text->delegate = editor;
    show(ui::ViewController::make([&](ui::ViewController&) {
        auto root = ui::View::make(window->bounds());
        root->addSubview(text);
        return root;
    }));
    // type returns false when nothing is editing, and the text is dropped.
    EXPECT_FALSE(driver.type("lost")) << "nothing edits yet";
    ASSERT_TRUE(text->becomeFirstResponder());
    // The é is two bytes in UTF-8 but one key press, so it goes in and comes out as one unit.
    driver.type("héllo");
    driver.pressReturn();
    // Five deletes remove the newline, o, l, l and é, leaving h.
    for (int key = 0; key < 5; ++key)
        driver.deleteBackward();
    editor->allowsChange = false;
    // Refused by the delegate, so neither the text nor the log changes.
    driver.type("refused");
    EXPECT_EQ(text->text(), "h") << "a two-byte letter goes in one key press";
    EXPECT_EQ(editor->log, (Log{"view begin", "changed héllo", "changed héllo\n", "changed héllo",
                                "changed héll", "changed hél", "changed hé", "changed h"}));

    // Taking the view out of the window ends its editing and logs view end.
    text->removeFromSuperview();
    EXPECT_FALSE(text->isEditing()) << "the keyboard goes with the window";
    EXPECT_EQ(editor->log.back(), "view end");
}

TEST_F(TextInputTest, TextViewSizeFollowsItsText) {
    auto text = ui::TextView::make(Rect::make(0, 0, 200, 50));
    text->setFont(ui::Font::named("Arial", 35));
    text->setText("Hi");
    // The width is capped at 200 and the height is unlimited, so a long text must wrap.
    const Size one = text->sizeThatFits({200, std::numeric_limits<double>::max()});
    text->setText("Hi there, a much longer text");
    const Size several = text->sizeThatFits({200, std::numeric_limits<double>::max()});
    // The fitted width is the offered 200, even for a short text.
    EXPECT_EQ(one.width, 200);
    // More than twice the one-line height less 16 points, so the long text took more lines.
    EXPECT_GT(several.height, 2 * one.height - 16) << "wrapped onto more lines";

    // While scrolling is on, the intrinsic size is (-1, -1), meaning no preferred size.
    EXPECT_EQ(text->intrinsicContentSize(), (Size{-1, -1})) << "scrolling: no preference";
    // With scrolling off, the view asks for its whole text on one unwrapped line: wider than 200
    // and one line tall.
    text->setScrollEnabled(false);
    const Size intrinsic = text->intrinsicContentSize();
    EXPECT_GT(intrinsic.width, 200) << "one unwrapped line";
    EXPECT_NEAR(intrinsic.height, one.height, 0.01);
}

TEST_F(TextInputTest, SearchBarInANavigationItemTellsItsDelegateAndController) {
    auto search = ui::SearchController::make();
    search->searchBar()->delegate = editor;
    search->searchBar()->setPlaceholder("Search GIPHY");
    search->searchResultsUpdater = editor;
    search->obscuresBackgroundDuringPresentation = false;
    auto screen = ui::ViewController::make();
    screen->navigationItem()->searchController = search;
    auto navigation = ui::NavigationController::make(screen);
    show(navigation);
    // Lays out the navigation bar so the search bar has a frame.
    window->layoutIfNeeded();

    const auto bar = search->searchBar();
    ASSERT_EQ(bar->superview(), navigation->navigationBar());
    // In the navigation bar's coordinates, the search bar starts 44 points down and spans the
    // 390-point width.
    EXPECT_EQ(bar->frame(), Rect::make(0, 44, 390, ui::SearchBar::height));
    // With no text entered, the debug text is the placeholder.
    EXPECT_EQ(bar->debugText(), "Search GIPHY");

    driver.tap(*bar->searchTextField());
    // Typed in two calls, so the delegate gets one text change per call: ca, then cats.
    driver.type("ca");
    driver.type("ts");
    driver.pressReturn();
    EXPECT_TRUE(search->isActive());
    EXPECT_TRUE(bar->showsCancelButton());
    window->layoutIfNeeded();
    // Cancel ends the search: the controller goes inactive, the bar text empties and the keyboard
    // hides.
    driver.tap(*bar->cancelButton());
    // An update follows the beginning of editing and each text change; return logs search with no
    // update, and cancel is followed by an inactive update.
    EXPECT_EQ(editor->log,
              (Log{"bar begin", "update active", "bar text ca", "update active", "bar text cats",
                   "update active", "search cats", "cancel", "update inactive"}));
    EXPECT_FALSE(search->isActive());
    EXPECT_EQ(bar->text(), "");
    EXPECT_FALSE(window->isKeyboardShown());
}

} // namespace
