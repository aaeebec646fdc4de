/*
 * Keeps the list of terms shown while the search field is edited and serves that list to its
 * table. The search screen writes `data` and `currentSearch` and asks for a reload, or lets
 * setSuggestions replace the list after filtering. Reloads always happen on a later main-queue
 * turn, so row lookups check bounds against the current list. A selected row hands a copy of its
 * term to the handler.
 */
#include "Varnelo/browse/SearchSuggestionsViewController.h"

#include "Varnelo/browse/SearchViewController.h"
#include "Varnelo/ui/AttributedTextHelpers.h"
#include "dispatch/Queue.h"
#include "graphics/Image.h"
#include "ui/SearchController.h"
#include "ui/TableViewCell.h"

#include <algorithm>
#include <cassert>

namespace varnelo {

std::shared_ptr<SearchSuggestionsViewController> SearchSuggestionsViewController::make() {
    return std::make_shared<SearchSuggestionsViewController>(Key{});
}

void SearchSuggestionsViewController::connect(Outlets outlets) {
    outlets_ = std::move(outlets);
}

void SearchSuggestionsViewController::setData(std::vector<std::string> data) {
    // Only the main queue may change the list the table reads from.
    assert(dispatch::isMainThread());
    data_ = std::move(data);
}

void SearchSuggestionsViewController::setCurrentSearch(std::string currentSearch) {
    assert(dispatch::isMainThread());
    currentSearch_ = std::move(currentSearch);
}

void SearchSuggestionsViewController::reloadTable() {
    dispatch::Queue::main().async(
        [self = std::static_pointer_cast<SearchSuggestionsViewController>(shared_from_this())] {
            // The table is held weakly; if it has gone by this turn, nothing reloads.
            if (auto table = self->tableView())
                table->reloadData();
        });
}

void SearchSuggestionsViewController::setSuggestions(
    const std::optional<std::vector<std::string>>& suggestions) {
    assert(dispatch::isMainThread());
    // A failed request keeps the current list on screen.
    if (!suggestions)
        return;
    data_ = filterBlockedTerms(*suggestions);
    reloadTable();
}

std::vector<std::string>
SearchSuggestionsViewController::filterBlockedTerms(const std::vector<std::string>& terms,
                                                    const std::vector<std::string>& words) {
    std::vector<std::string> kept;
    std::copy_if(
        terms.begin(), terms.end(), std::back_inserter(kept),
        [&](const std::string& term) { return containsNoBlockedWord(lowercased(term), words); });
    return kept;
}

int SearchSuggestionsViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(data_.size());
}

std::shared_ptr<ui::TableViewCell>
SearchSuggestionsViewController::cellForRowAt(ui::TableView&, const ui::IndexPath& indexPath) {
    // A new cell for each row, never dequeued, with a clear background.
    auto cell = ui::TableViewCell::make();
    cell->setBackgroundColor(graphics::Color::clear());
    // Only suggestion rows get the search icon; the trending list has none.
    if (!currentSearch_.empty())
        cell->imageView()->setImage(graphics::Image::named(searchImageName));
    // The table reloads a turn after `data` changes, so it may still ask for a row the list
    // no longer has; that row stays blank.
    if (const auto* listed = term(indexPath))
        setSuggestionTitle(*cell, *listed, currentSearch_);
    return cell;
}

std::optional<std::string> SearchSuggestionsViewController::titleForHeaderInSection(ui::TableView&,
                                                                                    int) {
    // The header shows only over the trending terms.
    if (currentSearch_.empty())
        return popularSearchesTitle;
    return std::nullopt;
}

void SearchSuggestionsViewController::willDisplayHeaderView(ui::TableView&, ui::View& header, int) {
    auto* headerView = dynamic_cast<ui::TableViewHeaderFooterView*>(&header);
    if (!headerView)
        return;
    auto label = headerView->textLabel();
    label->textColor = graphics::Color::white();
    label->setFont(
        ui::Font::named("system", headerFontSize).value_or(ui::Font::systemFont(headerFontSize)));
    headerView->contentView()->setBackgroundColor(graphics::Color::black());
}

void SearchSuggestionsViewController::didSelectRowAt(ui::TableView& table,
                                                     const ui::IndexPath& indexPath) {
    // Deselects first, so the row does not stay highlighted whether or not a term is found.
    table.deselectRow(indexPath, true);
    const auto* listed = term(indexPath);
    if (!listed || !suggestionDidSelectHandler)
        return;
    // The handler opens another screen and may drop this one: call copies.
    const auto handler = suggestionDidSelectHandler;
    const std::string chosen = *listed;
    handler(chosen);
}

void SearchSuggestionsViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
    const auto search = std::dynamic_pointer_cast<SearchViewController>(parent());
    // Only acts when embedded in the search screen and that screen has a search controller;
    // resigning the bar's focus ends editing there.
    if (const auto controller = search ? search->searchController() : nullptr)
        controller->searchBar()->resignFirstResponder();
}

const std::string* SearchSuggestionsViewController::term(const ui::IndexPath& indexPath) const {
    // Only section 0 has rows; with three terms, row 3 or a negative row gives null.
    if (indexPath.section != 0 || indexPath.row() < 0 ||
        static_cast<size_t>(indexPath.row()) >= data_.size())
        return nullptr;
    return &data_[static_cast<size_t>(indexPath.row())];
}

} // namespace varnelo
