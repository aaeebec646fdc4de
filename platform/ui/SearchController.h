#pragma once

#include "ui/SearchBar.h"
#include "ui/ViewController.h"

namespace ui {

class SearchController;

// Told whenever the search changes: it becomes active or inactive, or its text changes.
class SearchResultsUpdating {
public:
    virtual ~SearchResultsUpdating() = default;
    virtual void updateSearchResults(SearchController&) = 0;
};

// Runs a search from its search bar, which a screen puts in its navigation item (the
// navigation controller shows it under the bar's title). It becomes active when editing
// begins in the bar and inactive on cancel; the results controller, if any, is kept for the
// screen to show. The presentation switches are kept as given: the stand-in neither dims nor
// hides anything.
class SearchController : public ViewController {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<SearchController>
    make(std::shared_ptr<ViewController> searchResultsController = nullptr);
    SearchController(Key, std::shared_ptr<ViewController> searchResultsController);

    [[nodiscard]] const std::shared_ptr<SearchBar>& searchBar() const { return searchBar_; }
    [[nodiscard]] const std::shared_ptr<ViewController>& searchResultsController() const {
        return searchResultsController_;
    }
    std::weak_ptr<SearchResultsUpdating> searchResultsUpdater;
    bool obscuresBackgroundDuringPresentation = true;
    bool hidesNavigationBarDuringPresentation = true;

    [[nodiscard]] bool isActive() const { return active_; }
    // Deactivating ends editing and empties the text.
    void setActive(bool active);

private:
    friend class SearchBar;
    void updateResults();

    std::shared_ptr<SearchBar> searchBar_;
    std::shared_ptr<ViewController> searchResultsController_;
    bool active_ = false;
};

} // namespace ui
