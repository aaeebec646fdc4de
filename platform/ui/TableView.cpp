/*
 * Lays out a scrolling table as per-section geometry and keeps cell and header views only for what
 * meets the bounds. Rows come from a fixed static list or from the data source, with heights from
 * the delegate or the defaults. reloadData only marks the geometry stale; the next layout pass
 * rebuilds it, hides every shown view and clears the selection. updateVisibleSet then hides rows
 * and headers that left the bounds and places new ones, recycling data-source cells and built-in
 * title headers through reuse queues. The selection is one optional index path kept apart from the
 * cells and applied to each cell as it is placed.
 */
#include "ui/TableView.h"

#include "ui/FatalError.h"

#include <algorithm>
#include <cassert>

namespace ui {

using graphics::Point;
using graphics::Rect;

namespace {

// Marks the headers the table makes itself, so only those are reused for titles.
const std::string defaultHeaderIdentifier = "UITableViewHeaderFooterView";

// Returns a copy of the keys in map order, so callers can erase entries while looping over it.
template <class Map> std::vector<typename Map::key_type> keysOf(const Map& map) {
    std::vector<typename Map::key_type> keys;
    for (const auto& entry : map)
        keys.push_back(entry.first);
    return keys;
}

} // namespace

std::shared_ptr<TableView> TableView::make(const Rect& frame, TableViewStyle style) {
    return std::make_shared<TableView>(Key{}, frame, style);
}

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    // Only this identifier is registered with titleHeaders_, so title headers always come from the
    // built-in view type.
    titleHeaders_.registerFactory(defaultHeaderIdentifier, [] {
        return TableViewHeaderFooterView::make(defaultHeaderIdentifier);
    });
}

void TableView::setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    // The reload is deferred; nothing is asked of the new source until geometry is needed.
    reloadData();
}

void TableView::setDelegate(const std::shared_ptr<TableViewDelegate>& delegate) {
    delegate_ = delegate;
    // The same delegate is also registered with the scroll view base.
    ScrollView::setDelegate(delegate);
    reloadData();
}

void TableView::setStaticRows(std::vector<StaticRow> rows) {
    // Static rows can be set only once; the assert enforces it in debug builds.
    assert(staticRows_.empty() && "a static table gets its rows once");
    staticRows_ = std::move(rows);
    for (const auto& row : staticRows_)
        Nib::awakeTree(*row.cell);
    reloadData();
}

// Reuse.

void TableView::registerCell(const std::string& identifier, CellFactory factory) {
    cells_.registerFactory(identifier, std::move(factory));
}

void TableView::registerNib(const std::shared_ptr<Nib>& nib, const std::string& identifier) {
    cells_.registerNib(identifier, nib, "UITableViewCell");
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
    return cells_.dequeue(identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier,
                                                              const IndexPath&) {
    // Unlike the one-argument form, whose null result callers must handle, this stops the program
    // when nothing is registered for the identifier.
    auto cell = dequeueReusableCell(identifier);
    if (!cell)
        stopProgram("unable to dequeue a cell with identifier " + identifier +
                    " - must register a nib or a class for the identifier");
    return cell;
}

void TableView::markMade(TableViewCell& cell, const std::string& identifier) {
    cell.reuseIdentifier_ = identifier;
}

// Data and geometry.

int TableView::numberOfSections() {
    loadIfNeeded();
    return static_cast<int>(sections_.size());
}

int TableView::numberOfRows(int section) {
    loadIfNeeded();
    if (section < 0 || section >= static_cast<int>(sections_.size()))
        return 0;
    // rowTops holds one more entry than there are rows, the last being the section's bottom: tops
    // 0, 44, 88 mean two rows.
    return static_cast<int>(sections_[static_cast<size_t>(section)].rowTops.size()) - 1;
}

void TableView::reloadData() {
    // Queries rebuild the geometry at once through loadIfNeeded, but shown views and the selection
    // are dropped only at the next layout.
    reloadPending_ = true;
    loaded_ = false;
    setNeedsLayout();
}

void TableView::loadIfNeeded() {
    if (loaded_)
        return;
    loaded_ = true;
    sections_.clear();
    double height = 0;
    // Static rows take precedence over a data source; with neither, there are no sections and the
    // content height is 0.
    if (hasStaticRows())
        height = loadStaticRows();
    else if (auto source = dataSource())
        height = loadFromDataSource(*source);
    // Content is as wide as the bounds, so the table never scrolls sideways.
    setContentSize({bounds().width(), height});
}

double TableView::loadStaticRows() {
    SectionGeometry geometry;
    double position = 0;
    for (const auto& row : staticRows_) {
        geometry.rowTops.push_back(position);
        position += row.height;
    }
    // Static rows form a single section with no header and no title.
    geometry.rowTops.push_back(position);
    sections_.push_back(std::move(geometry));
    return position;
}

double TableView::loadFromDataSource(TableViewDataSource& source) {
    const auto watcher = delegate();
    double top = 0;
    // Negative counts from the data source are clamped to 0, as are row counts below.
    const int sectionCount = std::max(0, source.numberOfSections(*this));
    for (int section = 0; section < sectionCount; ++section) {
        sections_.push_back(sectionFromDataSource(source, watcher.get(), section, top));
        // Sections are stacked: each starts where the previous one ended.
        top = sections_.back().bottom();
    }
    return top;
}

TableView::SectionGeometry TableView::sectionFromDataSource(TableViewDataSource& source,
                                                            TableViewDelegate* watcher, int section,
                                                            double top) {
    SectionGeometry geometry;
    geometry.title = source.titleForHeaderInSection(*this, section);
    const auto answered =
        watcher ? watcher->heightForHeaderInSection(*this, section) : std::nullopt;
    // A delegate answer wins, even 0; otherwise a titled section gets sectionHeaderHeight and an
    // untitled one no header.
    geometry.headerHeight = answered.value_or(geometry.title ? sectionHeaderHeight : 0);
    double position = top + geometry.headerHeight;
    const int rows = std::max(0, source.numberOfRowsInSection(*this, section));
    for (int row = 0; row < rows; ++row) {
        geometry.rowTops.push_back(position);
        const auto height = watcher ? watcher->heightForRowAt(*this, {section, row}) : std::nullopt;
        // A row the delegate gives no height for gets rowHeight.
        position += height.value_or(rowHeight);
    }
    geometry.rowTops.push_back(position);
    return geometry;
}

Rect TableView::rectForRow(const IndexPath& indexPath) {
    loadIfNeeded();
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(sections_.size()))
        return {};
    const auto& tops = sections_[static_cast<size_t>(indexPath.section)].rowTops;
    // The row must have a following top to end at, so the extra bottom entry is never a row.
    if (indexPath.row() < 0 || indexPath.row() + 1 >= static_cast<int>(tops.size()))
        return {};
    const auto row = static_cast<size_t>(indexPath.row());
    // With tops 20, 64, 108, row 1 spans y = 64 with height 44.
    return Rect::make(0, tops[row], bounds().width(), tops[row + 1] - tops[row]);
}

Rect TableView::headerRect(int section) const {
    // sections_ is indexed unchecked, so the section must be in range of the loaded geometry.
    const auto& geometry = sections_[static_cast<size_t>(section)];
    double top = geometry.top();
    if (style_ == TableViewStyle::plain) {
        const double visibleTop = bounds().minY() + contentInset().top;
        // Plain style pins the header to the visible top but not past its section: top 100, bottom
        // 400, header 30 and visible top 250 give 250; visible top 390 gives 370.
        top = std::max(top, std::min(visibleTop, geometry.bottom() - geometry.headerHeight));
    }
    return Rect::make(0, top, bounds().width(), geometry.headerHeight);
}

// The visible set.

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    updateVisibleSet();
}

void TableView::updateVisibleSet() {
    // Guards against re-entry, since data source and delegate calls made while placing views may
    // trigger layout again.
    if (updating_)
        return;
    auto keepAlive = shared_from_this();
    updating_ = true;
    if (reloadPending_) {
        reloadPending_ = false;
        // A reload clears the selection and hides every shown view, so all cells are requested
        // afresh.
        selected_.reset();
        dropVisibleSet();
    }
    loadIfNeeded();
    const Rect visible = bounds();
    std::map<IndexPath, Rect> rows;
    std::map<int, Rect> headers;
    for (int section = 0; section < static_cast<int>(sections_.size()); ++section) {
        const auto& geometry = sections_[static_cast<size_t>(section)];
        // Sections wholly above or below the visible rectangle are skipped.
        if (geometry.bottom() <= visible.minY() || geometry.top() >= visible.maxY())
            continue;
        if (geometry.headerHeight > 0 && headerRect(section).intersects(visible))
            headers[section] = headerRect(section);
        const auto& tops = geometry.rowTops;
        // The first row that ends below the top of the visible rectangle.
        auto row =
            std::upper_bound(tops.begin() + 1, tops.end(), visible.minY()) - tops.begin() - 1;
        // Stops before the bottom entry and at the first row starting at or below the visible
        // bottom.
        for (; row + 1 < static_cast<std::ptrdiff_t>(tops.size()) &&
               tops[static_cast<size_t>(row)] < visible.maxY();
             ++row) {
            const IndexPath path{section, static_cast<int>(row)};
            rows[path] = rectForRow(path);
        }
    }
    // Hiding happens before placing, so cells freed here are back in the reuse queue when new rows
    // dequeue.
    for (const auto& path : keysOf(visibleCells_)) {
        if (!rows.contains(path))
            hideRow(path);
    }
    for (int section : keysOf(visibleHeaders_)) {
        if (!headers.contains(section))
            hideHeader(section);
    }
    // Places in section order, each header before its rows.
    for (int section = 0; section < static_cast<int>(sections_.size()); ++section) {
        if (auto header = headers.find(section); header != headers.end())
            placeHeader(section, header->second);
        for (auto row = rows.lower_bound({section, 0});
             row != rows.end() && row->first.section == section; ++row)
            placeRow(row->first, row->second);
    }
    updating_ = false;
}

void TableView::placeRow(const IndexPath& indexPath, const Rect& frame) {
    if (auto shown = visibleCells_.find(indexPath); shown != visibleCells_.end()) {
        shown->second->setFrame(frame);
        return;
    }
    auto cell = cellToPlace(indexPath);
    // A null cell, or one that is already a subview of this table, is not placed.
    if (!cell || cell->superview().get() == this)
        return;
    cell->setFrame(frame);
    // The cell's selected look follows selected_, so a reused cell loses a stale selection.
    const bool selected = selected_ == indexPath;
    if (cell->isSelected() != selected)
        cell->setSelected(selected, false);
    visibleCells_[indexPath] = cell;
    // Rows go under the headers, which stay on top when pinned.
    insertSubview(cell, 0);
    if (auto watcher = delegate())
        watcher->willDisplayCell(*this, *cell, indexPath);
}

std::shared_ptr<TableViewCell> TableView::cellToPlace(const IndexPath& indexPath) {
    if (hasStaticRows())
        return staticRows_[static_cast<size_t>(indexPath.row())].cell;
    auto source = dataSource();
    return source ? source->cellForRowAt(*this, indexPath) : nullptr;
}

void TableView::placeHeader(int section, const Rect& frame) {
    if (auto shown = visibleHeaders_.find(section); shown != visibleHeaders_.end()) {
        shown->second->setFrame(frame);
        return;
    }
    auto watcher = delegate();
    std::shared_ptr<View> header =
        watcher ? watcher->viewForHeaderInSection(*this, section) : nullptr;
    const auto& title = sections_[static_cast<size_t>(section)].title;
    // The built-in title header is used only when the delegate supplies no view.
    if (!header && title) {
        auto titled = titleHeaders_.dequeue(defaultHeaderIdentifier);
        titled->textLabel()->setText(*title);
        header = titled;
    }
    if (!header || header->superview().get() == this)
        return;
    header->setFrame(frame);
    visibleHeaders_[section] = header;
    // Added on top, above the rows inserted at index 0.
    addSubview(header);
    if (watcher)
        watcher->willDisplayHeaderView(*this, *header, section);
}

void TableView::hideRow(const IndexPath& indexPath) {
    const auto found = visibleCells_.find(indexPath);
    if (found == visibleCells_.end())
        return;
    // Moved out before the erase so the cell outlives its map entry through the callbacks below.
    auto cell = std::move(found->second);
    visibleCells_.erase(found);
    cell->removeFromSuperview();
    if (auto watcher = delegate())
        watcher->didEndDisplayingCell(*this, *cell, indexPath);
    // Static cells stay owned by staticRows_ and are not queued for reuse.
    if (!hasStaticRows())
        cells_.enqueue(std::move(cell));
}

void TableView::hideHeader(int section) {
    const auto found = visibleHeaders_.find(section);
    if (found == visibleHeaders_.end())
        return;
    auto header = std::move(found->second);
    visibleHeaders_.erase(found);
    header->removeFromSuperview();
    auto titled = std::dynamic_pointer_cast<TableViewHeaderFooterView>(header);
    // Only built-in title headers are queued again; delegate-made headers are just removed.
    if (titled && titled->reuseIdentifier() == defaultHeaderIdentifier)
        titleHeaders_.enqueue(std::move(titled));
}

void TableView::dropVisibleSet() {
    for (const auto& path : keysOf(visibleCells_))
        hideRow(path);
    for (int section : keysOf(visibleHeaders_))
        hideHeader(section);
}

// Queries.

std::shared_ptr<TableViewCell> TableView::cellForRow(const IndexPath& indexPath) const {
    const auto found = visibleCells_.find(indexPath);
    return found == visibleCells_.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& entry : visibleCells_)
        cells.push_back(entry.second);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    // In ascending index path order, as the map keeps its keys.
    return keysOf(visibleCells_);
}

std::optional<IndexPath> TableView::indexPathForRow(Point point) const {
    // Only shown cells are searched, by their frames in the table's own coordinates.
    for (const auto& [path, cell] : visibleCells_) {
        if (cell->frame().contains(point))
            return path;
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (const auto& [path, shown] : visibleCells_) {
        if (shown.get() == &cell)
            return path;
    }
    return std::nullopt;
}

std::shared_ptr<View> TableView::headerView(int section) const {
    const auto found = visibleHeaders_.find(section);
    return found == visibleHeaders_.end() ? nullptr : found->second;
}

// Selection.

void TableView::selectRow(const IndexPath& indexPath, bool animated) {
    if (!allowsSelection)
        return;
    // Moving the selection clears the previous row without any delegate call.
    if (selected_ && *selected_ != indexPath)
        deselectRow(*selected_, animated);
    selected_ = indexPath;
    if (auto cell = cellForRow(indexPath))
        cell->setSelected(true, animated);
}

void TableView::deselectRow(const IndexPath& indexPath, bool animated) {
    // A row that is not the selection still has its cell shown as deselected.
    if (selected_ == indexPath)
        selected_.reset();
    if (auto cell = cellForRow(indexPath))
        cell->setSelected(false, animated);
}

void TableView::touchesEnded(const std::vector<Touch>& touches) {
    // Read before the base class handles the end, then used to tell a tap from a scroll.
    const bool scrolled = touchesScrolled();
    ScrollView::touchesEnded(touches);
    // touches.front() requires at least one touch.
    if (!scrolled && allowsSelection)
        selectFromTouch(touches.front().location(this));
}

void TableView::selectFromTouch(Point point) {
    const auto path = indexPathForRow(point);
    if (!path)
        return;
    auto keepAlive = shared_from_this();
    auto watcher = delegate();
    // A delegate refusing the highlight blocks the selection entirely.
    if (watcher && !watcher->shouldHighlightRowAt(*this, *path))
        return;
    // The delegate hears the deselect before the select; tapping the already selected row skips
    // the deselect but still reports didSelectRowAt.
    if (selected_ && *selected_ != *path) {
        const IndexPath previous = *selected_;
        deselectRow(previous, true);
        if (watcher)
            watcher->didDeselectRowAt(*this, previous);
    }
    selectRow(*path, true);
    if (watcher)
        watcher->didSelectRowAt(*this, *path);
}

} // namespace ui
