/*
 * Creates a search controller together with its bar, links the bar back to the controller, and
 * tracks whether a search is active. Each change of the active state toggles the bar's cancel
 * button, clears the bar when deactivating, and then asks the weakly held results updater to
 * refresh.
 */
#include "ui/SearchController.h"

#include "ui/WeakSelf.h"

namespace ui {

std::shared_ptr<SearchController>
SearchController::make(std::shared_ptr<ViewController> searchResultsController) {
    auto controller = std::make_shared<SearchController>(Key{}, std::move(searchResultsController));
    // The bar's back-link is set here, once the controller is owned by a shared_ptr, rather than
    // in the constructor.
    controller->searchBar_->controller_ = weakSelf(controller.get());
    return controller;
}

SearchController::SearchController(Key, std::shared_ptr<ViewController> searchResultsController)
    : searchBar_(SearchBar::make(graphics::Rect::make(0, 0, 0, SearchBar::height))),
      searchResultsController_(std::move(searchResultsController)) {}

void SearchController::setActive(bool active) {
    // Setting the current state again returns before any side effect, so the updater hears only
    // real changes.
    if (active == active_)
        return;
    // Holds the controller for the rest of the call, in case the responder change or the updater
    // drops its last other owner.
    auto keepAlive = shared_from_this();
    active_ = active;
    searchBar_->setShowsCancelButton(active);
    if (!active) {
        searchBar_->searchTextField()->resignFirstResponder();
        searchBar_->setText({});
    }
    updateResults();
}

void SearchController::updateResults() {
    // An expired or unset updater means no call at all.
    if (auto updater = searchResultsUpdater.lock())
        updater->updateSearchResults(*this);
}

} // namespace ui
