#pragma once

#include "Varnelo/browse/BlockedWords.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnelo {

// The list of search terms shown over the search screen while the search field is edited:
// the trending terms under "Popular searches" while `currentSearch` is empty, otherwise the
// service's tag suggestions for it, free of blocked words. Choosing a row hands its term to
// `suggestionDidSelectHandler`; dragging the list puts the keyboard away. The search screen
// embeds it, sets its `data` and `currentSearch` and removes it again. Main queue only.
class SearchSuggestionsViewController : public ui::ViewController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* sceneIdentifier = "SearchSuggestionsViewController";
    static constexpr const char* popularSearchesTitle = "Popular searches";
    static constexpr const char* searchImageName = "search";
    static constexpr double headerFontSize = 24;

    static std::shared_ptr<SearchSuggestionsViewController> make();
    explicit SearchSuggestionsViewController(Key) {}

    // The view the scene builds and connects before the view loads.
    struct Outlets {
        std::weak_ptr<ui::TableView> tableView;
    };
    void connect(Outlets outlets);
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const {
        return outlets_.tableView.lock();
    }

    std::function<void(const std::string& term)> suggestionDidSelectHandler;

    // The listed terms, in order.
    [[nodiscard]] const std::vector<std::string>& data() const { return data_; }
    // The text of the latest suggestion request; empty while the trending terms are listed.
    [[nodiscard]] const std::string& currentSearch() const { return currentSearch_; }
    // What the search screen hands over; the table shows it once reloaded.
    void setData(std::vector<std::string> data);
    void setCurrentSearch(std::string currentSearch);

    // Reloads the table on a later main-queue turn, when it still exists then.
    void reloadTable();
    // Lists the suggestions that carry no blocked word; none changes nothing.
    void setSuggestions(const std::optional<std::vector<std::string>>& suggestions);
    // The terms whose lower-cased text holds none of the words, in their order.
    [[nodiscard]] static std::vector<std::string>
    filterBlockedTerms(const std::vector<std::string>& terms,
                       const std::vector<std::string>& words = blockedWords());

    // Data source.
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&,
                                                    const ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override;

    // Delegate.
    void willDisplayHeaderView(ui::TableView&, ui::View& header, int section) override;
    void didSelectRowAt(ui::TableView&, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;

private:
    [[nodiscard]] const std::string* term(const ui::IndexPath& indexPath) const;

    Outlets outlets_;
    std::vector<std::string> data_;
    std::string currentSearch_;
};

} // namespace varnelo
