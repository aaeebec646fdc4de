#pragma once

#include "ui/IndexPath.h"
#include "ui/ScrollView.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class TableView;
class TableViewCell;

// What a table view shows. Counts and heights are read when the table loads its data (its
// first layout pass, reloadData); cells are asked for as rows come into view.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAt(TableView&, const IndexPath& indexPath) = 0;
    // A title gives the section a default header view that shows it.
    virtual std::optional<std::string> titleForHeaderInSection(TableView&, int /*section*/) {
        return std::nullopt;
    }
};

// What a table view asks and tells; it is also the table's scroll-view delegate. Empty
// answers leave the table's own values.
class TableViewDelegate : public virtual ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRowAt(TableView&, const IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<double> heightForHeaderInSection(TableView&, int /*section*/) {
        return std::nullopt;
    }
    // A header view of the delegate's own; null leaves the default one (for a title).
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int /*section*/) {
        return nullptr;
    }
    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
    virtual void didEndDisplayingCell(TableView&, TableViewCell&, const IndexPath&) {}
    virtual void willDisplayHeaderView(TableView&, View&, int /*section*/) {}
    virtual bool shouldHighlightRowAt(TableView&, const IndexPath&) { return true; }
    virtual void didSelectRowAt(TableView&, const IndexPath&) {}
    virtual void didDeselectRowAt(TableView&, const IndexPath&) {}
};

} // namespace ui
