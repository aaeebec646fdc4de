/*
 * Tests the suggestions list that the search screen embeds while its field is edited. They cover
 * the trending terms shown before typing, the delay that sends one request for quickly typed text,
 * clearing, and late answers. They also cover the return key and row taps that open a category
 * screen, cancel hiding the list and later detaching it, the rating prompt, and rows beyond the
 * data. The Suggestions fixture opens the search screen, taps its field and keeps the embedded
 * controller and its table. Tests type through the driver and step the main clock between
 * keystrokes.
 */
#include "SearchFixture.h"
#include "Varnelo/ui/AttributedTextHelpers.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "services/AnalyticsClient.h"
#include "services/RatingPrompt.h"
#include "services/ReviewRequest.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using browsetest::SearchRoad;
using varnelo::CategoryViewController;
using varnelo::SearchSuggestionsViewController;
using varnelo::SearchViewController;

// Lays the table out first so the visible rows reflect the current data; a row without label text
// gives "".
std::vector<std::string> shownRows(SearchSuggestionsViewController& suggestions) {
    const auto table = suggestions.tableView();
    table->layoutIfNeeded();
    std::vector<std::string> rows;
    for (const auto& path : table->indexPathsForVisibleRows())
        rows.push_back(table->cellForRow(path)->textLabel()->text().value_or(""));
    return rows;
}

// Counts the shared client's events named termSearchEvent; tests compare the count before and
// after an action.
size_t termSearchEvents() {
    const auto events = services::AnalyticsClient::shared().loggedEvents();
    return static_cast<size_t>(std::count_if(events.begin(), events.end(), [](const auto& event) {
        return event.name == SearchViewController::termSearchEvent;
    }));
}

class Suggestions : public SearchRoad {
protected:
    void SetUp() override {
        SearchRoad::SetUp();
        openSearchScreen();
        beginEditing();
        suggestions = embeddedSuggestions();
        // An assertion failure here ends the test before its body runs.
        ASSERT_TRUE(suggestions);
        table = suggestions->tableView();
    }

    // Types the text a character at a time, `gap` seconds apart on the main clock.
    void typeSlowly(const std::string& text, double gap) {
        // Advancing after each character lets the next keystroke land before a delay longer than
        // gap has passed.
        for (const char character : text) {
            ASSERT_TRUE(driver->type(std::string(1, character)));
            dispatch::advance(gap);
        }
    }
    bool waitForSuggestionsOf(const std::string& text) {
        return waitFor([&] {
            // Ready once the list asked for exactly this text and its data is no longer the
            // trending terms.
            return suggestions->currentSearch() == text &&
                   suggestions->data() != search->trendingTerms();
        });
    }

    std::shared_ptr<SearchSuggestionsViewController> suggestions;
    std::shared_ptr<ui::TableView> table;
};

TEST_F(Suggestions, EditingListsTheTrendingTermsUnderPopularSearches) {
    EXPECT_EQ(suggestions->data(), search->trendingTerms());
    EXPECT_EQ(suggestions->currentSearch(), "");
    EXPECT_EQ(table->alpha(), 1);
    // The table fades in with an opacity animation, while its model alpha is already 1.
    const auto fade = table->layer()->animation("opacity");
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->timing.duration, SearchViewController::suggestionsFadeDuration);
    EXPECT_EQ(suggestions->view()->superview(), search->view());

    const auto rows = shownRows(*suggestions);
    ASSERT_FALSE(rows.empty());
    // Rows show the terms lowercased, with no image, under a white "Popular searches" header.
    EXPECT_EQ(rows.front(), varnelo::lowercased(search->trendingTerms().front()));
    EXPECT_FALSE(table->cellForRow(ui::IndexPath::make(0, 0))->imageView()->image());
    const auto header =
        std::dynamic_pointer_cast<ui::TableViewHeaderFooterView>(table->headerView(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->textLabel()->text(), "Popular searches");
    EXPECT_EQ(header->textLabel()->textColor, graphics::Color::white());

    // Editing again while the list is up adds no second one.
    search->showSuggestions();
    EXPECT_EQ(embeddedSuggestions(), suggestions);
    EXPECT_EQ(std::count_if(search->children().begin(), search->children().end(),
                            [](const auto& child) {
                                return std::dynamic_pointer_cast<SearchSuggestionsViewController>(
                                           child) != nullptr;
                            }),
              1);
}

TEST_F(Suggestions, TypingFasterThanTheDelayAsksOnceForTheWholeText) {
    // Three characters 0.2 s apart. Each restarts the delay, so 0.2 s after the last no request
    // has gone out, and 0.1 s later "fun" is asked for. The delay thus lies between 0.2 and 0.3 s.
    typeSlowly("fun", 0.2);
    // 0.2 s after the last character: no request has gone out, not even for "f".
    EXPECT_EQ(suggestions->currentSearch(), "");
    dispatch::advance(0.1);
    EXPECT_EQ(suggestions->currentSearch(), "fun");
    ASSERT_TRUE(waitForSuggestionsOf("fun"));
    ASSERT_FALSE(suggestions->data().empty());
    for (const auto& term : suggestions->data())
        EXPECT_TRUE(varnelo::containsNoBlockedWord(varnelo::lowercased(term))) << term;

    dispatch::mainloop::drain();
    // Once answered, the header is gone and rows carry an image.
    EXPECT_FALSE(table->headerView(0));
    EXPECT_TRUE(table->cellForRow(ui::IndexPath::make(0, 0))->imageView()->image());
}

TEST_F(Suggestions, ClearingTheTextListsTheTrendingTermsAgainWithoutARequest) {
    typeSlowly("fu", 0.1);
    // A full suggestion delay after "fu" lets its request go out.
    dispatch::advance(SearchViewController::suggestionDelay);
    ASSERT_TRUE(waitForSuggestionsOf("fu"));
    ASSERT_TRUE(driver->deleteBackward());
    dispatch::advance(0.1);
    ASSERT_TRUE(driver->deleteBackward());
    // Emptying the field lists the trending terms at once and clears the timer. The next second
    // then shows that no request followed.
    EXPECT_EQ(suggestions->currentSearch(), "");
    EXPECT_EQ(suggestions->data(), search->trendingTerms());
    EXPECT_FALSE(search->searchTimer());
    dispatch::advance(1.0);
    testsupport::waitUntilSettled();
    EXPECT_EQ(suggestions->currentSearch(), "");
    EXPECT_EQ(suggestions->data(), search->trendingTerms());
    const auto header =
        std::dynamic_pointer_cast<ui::TableViewHeaderFooterView>(table->headerView(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->textLabel()->text(), "Popular searches");
}

TEST_F(Suggestions, ALateAnswerFillsTheListAfterClearing) {
    // The catalogue holds its next answer for 0.5 s.
    server.failNext(1, catalogue::Fault::delay(0.5));
    // 0.3 s after "d" the delay has passed, so the request for "d" is out and held.
    typeSlowly("d", 0.3);
    EXPECT_EQ(suggestions->currentSearch(), "d");
    ASSERT_TRUE(driver->deleteBackward());
    // Deleting lists the trending terms at once; the held answer then replaces them.
    EXPECT_EQ(suggestions->data(), search->trendingTerms());
    ASSERT_TRUE(waitFor([&] { return suggestions->data() != search->trendingTerms(); }));
}

TEST_F(Suggestions, TheSearchButtonOpensTheCategoryScreenForTheTypedText) {
    const auto before = termSearchEvents();
    ASSERT_TRUE(driver->type("Cute #Cats"));
    ASSERT_TRUE(driver->pressReturn());
    const auto category = std::dynamic_pointer_cast<CategoryViewController>(topScreen());
    ASSERT_TRUE(category);
    // The typed "Cute #Cats" opens as "cute cats". The return key logs no term_search event and
    // leaves the list embedded.
    EXPECT_EQ(category->category(), "cute cats");
    EXPECT_EQ(category->title(), "cute cats");
    EXPECT_EQ(termSearchEvents(), before);
    EXPECT_EQ(embeddedSuggestions(), suggestions);
}

TEST_F(Suggestions, AChosenTermIsLoggedAsListedAndOpensItsCategory) {
    const auto rows = shownRows(*suggestions);
    ASSERT_FALSE(rows.empty());
    const auto listed = suggestions->data().front();
    ASSERT_TRUE(driver->tap(*table->cellForRow(ui::IndexPath::make(0, 0)))) << driver->dump();
    // Tapping the row leaves no row selected.
    EXPECT_FALSE(table->indexPathForSelectedRow());

    const auto events = services::AnalyticsClient::shared().loggedEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "term_search");
    // The event carries the term as listed, while the category gets that term after searchText.
    EXPECT_EQ(events.back().parameters, (std::map<std::string, std::string>{{"term", listed}}));
    const auto category = std::dynamic_pointer_cast<CategoryViewController>(topScreen());
    ASSERT_TRUE(category);
    EXPECT_EQ(category->category(), SearchViewController::searchText(listed));
}

TEST_F(Suggestions, CancelHidesAtOnceAndDetachesLater) {
    // The fade-in ends first, so a missing opacity animation afterwards comes from cancel.
    dispatch::advance(SearchViewController::suggestionsFadeDuration);
    ASSERT_TRUE(driver->tap(*search->searchController()->searchBar()->cancelButton()))
        << driver->dump();
    // Cancel hides the table at once, without animating.
    EXPECT_EQ(table->alpha(), 0);
    EXPECT_FALSE(table->layer()->animation("opacity"));
    // 0.01 s before the detach delay the list is still a child. At the delay it leaves its parent
    // and its superview, though the search screen still refers to it.
    dispatch::advance(SearchViewController::suggestionsDetachDelay - 0.01);
    EXPECT_EQ(suggestions->parent(), search);
    dispatch::advance(0.01);
    EXPECT_FALSE(suggestions->parent());
    EXPECT_FALSE(suggestions->view()->superview());
    EXPECT_EQ(search->searchSuggestionsViewController(), suggestions);

    beginEditing();
    const auto next = embeddedSuggestions();
    ASSERT_TRUE(next);
    EXPECT_NE(next, suggestions);
    // Editing again embeds a new controller, which lists the trending terms.
    EXPECT_EQ(next->data(), search->trendingTerms());
}

// A prompt that is due at every appearance, asked through the counted system request.
class DuePrompt {
public:
    // Saves the shared settings for the destructor to restore. It then sets zero days, one use, no
    // wait before reminding and the system dialog, and reports a launch.
    DuePrompt() : saved_(services::RatingPrompt::shared().settings) {
        auto& settings = services::RatingPrompt::shared().settings;
        settings.daysUntilPrompt = 0;
        settings.usesUntilPrompt = 1;
        settings.daysBeforeReminding = 0;
        settings.prefersSystemReviewDialog = true;
        services::RatingPrompt::shared().appLaunched();
    }
    ~DuePrompt() { services::RatingPrompt::shared().settings = saved_; }

private:
    services::RatingPromptSettings saved_;
};

TEST_F(Suggestions, AppearingConsultsTheRatingPromptOnlyWithoutTheList) {
    const DuePrompt prompt;
    // Pushing and popping a category makes the search screen appear again.
    const auto returnToSearch = [this] {
        openCategoryScreen("funny");
        navigation->popViewController(false);
        dispatch::mainloop::drain();
    };
    const auto before = services::ReviewRequest::requestCount();
    returnToSearch();
    // With the list embedded, appearing requests no review.
    EXPECT_EQ(services::ReviewRequest::requestCount(), before);

    ASSERT_TRUE(driver->tap(*search->searchController()->searchBar()->cancelButton()));
    dispatch::advance(SearchViewController::suggestionsDetachDelay);
    returnToSearch();
    // Once cancel has detached the list, the same appearance requests exactly one review.
    EXPECT_EQ(services::ReviewRequest::requestCount(), before + 1);
}

TEST_F(Suggestions, DraggingTheListPutsTheKeyboardAway) {
    ASSERT_TRUE(window->isKeyboardShown());
    // Dragging the table 40 points puts the keyboard away.
    driver->scroll(*table, {0, 40});
    EXPECT_FALSE(window->isKeyboardShown());
}

TEST_F(Suggestions, RowsAreReadOnlyWithinTheList) {
    suggestions->setData({"one"});
    // With one row of data, index 3 still yields a cell, but its text is empty, and selecting it
    // leaves the handler uncalled.
    const auto beyond = suggestions->cellForRowAt(*table, ui::IndexPath::make(3, 0));
    ASSERT_TRUE(beyond);
    EXPECT_FALSE(beyond->textLabel()->text().value_or("").size());
    bool called = false;
    suggestions->suggestionDidSelectHandler = [&](const std::string&) { called = true; };
    suggestions->didSelectRowAt(*table, ui::IndexPath::make(3, 0));
    EXPECT_FALSE(called);
}

} // namespace
