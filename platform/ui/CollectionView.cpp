/*
 * Shows a layout's elements as reusable cells and supplementary views. Item counts are cached from
 * the data source, the layout is prepared when invalid, and updateVisibleSet places what the
 * layout reports in the bounds while returning views that left to per-identifier reuse pools.
 * Batch updates collect insertions and deletions, check them against the counts before and after,
 * renumber the visible cells and selection, then rebuild. Reloads wait for the next visible-set
 * pass, which drops every shown view; taps that did not scroll select items, asking the delegate
 * first.
 */
#include "ui/CollectionView.h"

#include "dispatch/Queue.h"
#include "ui/FatalError.h"
#include "ui/WeakSelf.h"

#include <algorithm>
#include <cassert>

namespace ui {

using graphics::Point;
using graphics::Rect;

namespace {

// Ends the program when a pool has neither a nib nor a factory for the identifier.
[[noreturn]] void stopUndequeuable(const std::string& kind, const std::string& identifier) {
    stopProgram("could not dequeue a view of kind: " + kind + " with identifier " + identifier +
                " - must register a nib or a class for the identifier");
}

int countIn(const std::vector<IndexPath>& indexPaths, int section) {
    return static_cast<int>(
        std::count_if(indexPaths.begin(), indexPaths.end(),
                      [&](const IndexPath& path) { return path.section == section; }));
}

// Where an item that was at `path` before the batch is after it; none when it was deleted.
// Deletions count in the old numbering, insertions in the new one.
std::optional<IndexPath> afterBatch(const IndexPath& path, const std::vector<IndexPath>& deletions,
                                    std::vector<IndexPath> insertions) {
    if (std::find(deletions.begin(), deletions.end(), path) != deletions.end())
        return std::nullopt;
    int item = path.item;
    for (const auto& deleted : deletions) {
        if (deleted.section == path.section && deleted.item < path.item)
            --item;
    }
    // Ascending order lets each insertion compare against the position already shifted by earlier
    // ones. Example: (0,5) with deletions (0,1) and (0,3) drops to 3; insertions (0,0) then (0,4)
    // raise it to 4 and then 5.
    std::sort(insertions.begin(), insertions.end());
    for (const auto& inserted : insertions) {
        if (inserted.section == path.section && inserted.item <= item)
            ++item;
    }
    return IndexPath{path.section, item};
}

// Resets a flag when a scope ends, however it ends.
class FlagScope {
public:
    // It clears to false, not to an earlier value, so it suits only a flag that was false on
    // entry, as updateVisibleSet ensures before making one.
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

} // namespace

// Copies the keys out so callers can erase from the map while walking them, as hideCell does.
template <class Map> std::vector<typename Map::key_type> CollectionView::keysOf(const Map& map) {
    std::vector<typename Map::key_type> keys;
    keys.reserve(map.size());
    for (const auto& entry : map)
        keys.push_back(entry.first);
    return keys;
}

std::shared_ptr<CollectionView> CollectionView::make(const Rect& frame,
                                                     std::shared_ptr<CollectionViewLayout> layout) {
    // The view is already held by a shared_ptr when setCollectionViewLayout links the layout back
    // to it through weakSelf.
    auto view = std::make_shared<CollectionView>(Key{}, frame);
    view->setCollectionViewLayout(std::move(layout));
    return view;
}

CollectionView::~CollectionView() = default;

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout) {
    // The old layout loses its back-reference so it no longer reaches this view.
    if (layout_)
        layout_->collectionView_.reset();
    layout_ = std::move(layout);
    if (layout_) {
        layout_->collectionView_ = weakSelf(this);
        // Invalidated so the next layout pass prepares it for this view's contents.
        layout_->invalidateLayout();
    }
    setNeedsLayout();
}

void CollectionView::setDataSource(const std::shared_ptr<CollectionViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    // A new data source reloads, dropping the shown views on the next pass.
    reloadData();
}

void CollectionView::setDelegate(const std::shared_ptr<CollectionViewDelegate>& delegate) {
    delegate_ = delegate;
    // Kept both as the collection delegate here and as the scroll view's delegate.
    ScrollView::setDelegate(delegate);
}

// Registration and reuse.

void CollectionView::registerCell(const std::string& identifier, CellFactory factory) {
    cells_.registerFactory(identifier, std::move(factory));
}

void CollectionView::registerNib(const std::shared_ptr<Nib>& nib, const std::string& identifier) {
    cells_.registerNib(identifier, nib, "UICollectionViewCell");
}

void CollectionView::registerSupplementaryView(const std::string& kind,
                                               const std::string& identifier,
                                               SupplementaryFactory factory) {
    supplementaryPool(kind).registerFactory(identifier, std::move(factory));
}

void CollectionView::registerNib(const std::shared_ptr<Nib>& nib, const std::string& kind,
                                 const std::string& identifier) {
    supplementaryPool(kind).registerNib(identifier, nib, "UICollectionReusableView");
}

std::shared_ptr<CollectionViewCell>
CollectionView::dequeueReusableCell(const std::string& identifier, const IndexPath&) {
    auto cell = cells_.dequeue(identifier);
    // A null from the pool stops the program, so callers always get a cell.
    if (!cell)
        stopUndequeuable("UICollectionElementKindCell", identifier);
    return cell;
}

std::shared_ptr<CollectionReusableView>
CollectionView::dequeueReusableSupplementaryView(const std::string& kind,
                                                 const std::string& identifier, const IndexPath&) {
    auto view = supplementaryPool(kind).dequeue(identifier);
    if (!view)
        stopUndequeuable(kind, identifier);
    return view;
}

ReusePool<CollectionReusableView>& CollectionView::supplementaryPool(const std::string& kind) {
    // Creates the pool for a kind on first use with the two hooks below; later calls return the
    // same pool.
    return supplementaryPools_.try_emplace(kind, markMade, forgetPlacement).first->second;
}

// Hook that records the identifier on a view, which reuseIdentifier() then reports.
void CollectionView::markMade(CollectionReusableView& view, const std::string& identifier) {
    view.reuseIdentifier_ = identifier;
}

// Hook that clears the last applied placement, so the next apply sets every property instead of
// returning early.
void CollectionView::forgetPlacement(CollectionReusableView& view) {
    view.applied_.reset();
}

// Data.

void CollectionView::loadCountsIfNeeded() {
    // Counts are read from the data source once and cached until reloadData or a commit.
    if (countsLoaded_)
        return;
    counts_ = sourceCounts();
    countsLoaded_ = true;
}

std::vector<int> CollectionView::sourceCounts() {
    std::vector<int> counts;
    auto source = dataSource();
    if (!source)
        return counts;
    // Negative counts from the data source are treated as zero; without a data source there are no
    // sections.
    const int sections = std::max(0, source->numberOfSections(*this));
    for (int section = 0; section < sections; ++section)
        counts.push_back(std::max(0, source->numberOfItemsInSection(*this, section)));
    return counts;
}

int CollectionView::numberOfSections() {
    loadCountsIfNeeded();
    return static_cast<int>(counts_.size());
}

int CollectionView::numberOfItems(int section) {
    loadCountsIfNeeded();
    // A section outside the cached counts has zero items.
    if (section < 0 || section >= static_cast<int>(counts_.size()))
        return 0;
    return counts_[static_cast<size_t>(section)];
}

void CollectionView::reloadData() {
    // Only marks the reload; shown views are dropped and selection cleared in the next
    // updateVisibleSet.
    reloadPending_ = true;
    countsLoaded_ = false;
    if (layout_)
        layout_->invalidateLayout();
    setNeedsLayout();
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates,
                                         Completion completion) {
    assert(dispatch::isMainThread());
    // Held so the view outlives updates and commit even if they release its last outside owner.
    auto keepAlive = shared_from_this();
    if (batch_) {
        // A batch inside a batch joins it.
        if (updates)
            updates();
        // The inner completion is queued with the outer batch's and runs after that batch commits.
        if (completion)
            batch_->completions.push_back(std::move(completion));
        return;
    }
    // Counts are loaded before updates run, so they are the counts before the batch to check the
    // data source against afterwards.
    loadCountsIfNeeded();
    batch_.emplace();
    if (updates)
        updates();
    // The batch is taken out and batch_ cleared before commit, because updateVisibleSet does
    // nothing while batch_ is set.
    Batch batch = std::move(*batch_);
    batch_.reset();
    if (completion)
        batch.completions.push_back(std::move(completion));
    commit(std::move(batch));
}

void CollectionView::insertItems(const std::vector<IndexPath>& indexPaths) {
    performBatchUpdates([&] {
        // Runs inside performBatchUpdates, where batch_ is open, either a new batch or an outer
        // one this joins.
        batch_->insertions.insert(batch_->insertions.end(), indexPaths.begin(), indexPaths.end());
    });
}

void CollectionView::deleteItems(const std::vector<IndexPath>& indexPaths) {
    performBatchUpdates([&] {
        batch_->deletions.insert(batch_->deletions.end(), indexPaths.begin(), indexPaths.end());
    });
}

void CollectionView::commit(Batch batch) {
    const std::vector<int> before = counts_;
    // The data source is asked again; these are the counts after the update.
    const std::vector<int> after = sourceCounts();
    checkConsistency(batch, before, after);
    counts_ = after;
    countsLoaded_ = true;
    // Visible cells are renumbered before the layout is invalidated and the visible set rebuilt,
    // so the rebuild finds each kept cell under its new path.
    moveVisibleIndexPaths(batch);
    if (layout_)
        layout_->invalidateLayout();
    updateVisibleSet();
    for (auto& completion : batch.completions)
        dispatch::Queue::main().async([completion = std::move(completion)] { completion(true); });
}

void CollectionView::checkConsistency(const Batch& batch, const std::vector<int>& before,
                                      const std::vector<int>& after) const {
    if (before.size() != after.size())
        stopProgram("Invalid update: invalid number of sections. The number of sections contained "
                    "in the collection view after the update (" +
                    std::to_string(after.size()) +
                    ") must be equal to the number of sections contained in the collection view "
                    "before the update (" +
                    std::to_string(before.size()) + ")");
    const auto sectionCount = static_cast<int>(before.size());
    // Checks that each path lies inside its section in the given counts and appears once;
    // deletions use the old counts, insertions the new.
    auto checkPaths = [&](const std::vector<IndexPath>& paths, const std::vector<int>& counts,
                          const char* verb, const char* when) {
        std::set<IndexPath> seen;
        for (const auto& path : paths) {
            const bool inRange = path.section >= 0 && path.section < sectionCount &&
                                 path.item >= 0 &&
                                 path.item < counts[static_cast<size_t>(path.section)];
            if (!inRange)
                stopProgram(std::string("attempt to ") + verb + " item " +
                            std::to_string(path.item) + " of section " +
                            std::to_string(path.section) + ", which has " +
                            (path.section >= 0 && path.section < sectionCount
                                 ? std::to_string(counts[static_cast<size_t>(path.section)])
                                 : std::string("no")) +
                            " items " + when + " the update");
            if (!seen.insert(path).second)
                stopProgram(std::string("attempt to ") + verb + " item " +
                            std::to_string(path.item) + " of section " +
                            std::to_string(path.section) + " twice in one update");
        }
    };
    checkPaths(batch.deletions, before, "delete", "before");
    checkPaths(batch.insertions, after, "insert", "after");
    for (int section = 0; section < sectionCount; ++section) {
        const int inserted = countIn(batch.insertions, section);
        const int deleted = countIn(batch.deletions, section);
        const int was = before[static_cast<size_t>(section)];
        const int is = after[static_cast<size_t>(section)];
        // Example: 3 items before, 1 inserted and 2 deleted means the data source must now report
        // 2.
        if (is == was + inserted - deleted)
            continue;
        stopProgram(
            "Invalid update: invalid number of items in section " + std::to_string(section) +
            ". The number of items contained in an existing section after the update (" +
            std::to_string(is) +
            ") must be equal to the number of items contained in that section before the "
            "update (" +
            std::to_string(was) +
            "), plus or minus the number of items inserted or deleted from that section (" +
            std::to_string(inserted) + " inserted, " + std::to_string(deleted) + " deleted).");
    }
}

void CollectionView::moveVisibleIndexPaths(const Batch& batch) {
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> moved;
    std::vector<std::pair<IndexPath, std::shared_ptr<CollectionViewCell>>> gone;
    // Each visible cell moves to its path after the batch; cells of deleted items are set aside.
    for (auto& [path, cell] : visibleCells_) {
        if (auto now = afterBatch(path, batch.deletions, batch.insertions))
            moved.emplace(*now, std::move(cell));
        else
            gone.emplace_back(path, std::move(cell));
    }
    visibleCells_ = std::move(moved);
    std::set<IndexPath> selected;
    for (const auto& path : selected_) {
        // Selection follows the same renumbering, and deleted items drop out of it.
        if (auto now = afterBatch(path, batch.deletions, batch.insertions))
            selected.insert(*now);
    }
    selected_ = std::move(selected);
    // Deleted cells are retired after the map is replaced, so didEndDisplayingCell sees the
    // renumbered state.
    for (auto& [path, cell] : gone)
        retireCell(path, cell);
}

// The visible set.

void CollectionView::prepareLayoutIfNeeded() {
    loadCountsIfNeeded();
    if (!layout_ || !layout_->isInvalid())
        return;
    layout_->invalid_ = false;
    layout_->prepare();
    // The content size comes from the freshly prepared layout, so the scrolling limits match it.
    setContentSize(layout_->collectionViewContentSize());
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    updateVisibleSet();
}

void CollectionView::boundsDidChange(const Rect& oldBounds) {
    ScrollView::boundsDidChange(oldBounds);
    // The layout decides whether the new bounds need a fresh layout.
    if (layout_ && layout_->shouldInvalidateLayout(bounds()))
        layout_->invalidateLayout();
}

void CollectionView::updateVisibleSet() {
    // Skipped during an open batch, whose commit rebuilds afterwards, and when called again from
    // inside a pass.
    if (batch_ || updatingVisibleSet_)
        return;
    auto keepAlive = shared_from_this();
    FlagScope updating(updatingVisibleSet_);
    // A pending reload clears selection and hides every shown view before the fresh counts and
    // layout are used.
    if (reloadPending_) {
        reloadPending_ = false;
        selected_.clear();
        dropVisibleSet();
    }
    prepareLayoutIfNeeded();
    if (!layout_)
        return;
    const Rect visible = bounds();
    const auto attributes = layout_->layoutAttributesForElements(visible);

    std::set<IndexPath> wantedCells;
    std::set<SupplementaryKey> wantedSupplementary;
    for (const auto& element : attributes) {
        if (element->category() == ElementCategory::cell)
            wantedCells.insert(element->indexPath);
        else
            wantedSupplementary.insert({element->elementKind(), element->indexPath});
    }
    // Leaving first, so what enters can reuse what left.
    for (auto path : keysOf(visibleCells_)) {
        if (!wantedCells.contains(path))
            hideCell(path);
    }
    for (const auto& key : keysOf(visibleSupplementary_)) {
        if (!wantedSupplementary.contains(key))
            hideSupplementaryView(key);
    }
    // Views already shown only get the new attributes; the rest are made by the data source.
    for (const auto& element : attributes) {
        if (element->category() == ElementCategory::cell)
            placeCell(*element);
        else
            placeSupplementaryView(*element);
    }
}

// Views with zIndex above 0 go on top; others go before the first raised subview. Example:
// subviews with z positions 0, 0, 1, 2 and zIndex 0 give index 2.
size_t CollectionView::insertionIndex(int zIndex) const {
    if (zIndex > 0)
        return subviews().size();
    const auto& views = subviews();
    const auto raised = std::find_if(views.begin(), views.end(),
                                     [](const auto& view) { return view->layer()->zPosition > 0; });
    return static_cast<size_t>(raised - views.begin());
}

void CollectionView::placeCell(const LayoutAttributes& attributes) {
    const IndexPath& path = attributes.indexPath;
    if (auto shown = visibleCells_.find(path); shown != visibleCells_.end()) {
        shown->second->apply(attributes);
        return;
    }
    // Items the cached counts do not include are skipped, so the data source is asked only for
    // items it reported.
    if (path.section < 0 || path.section >= static_cast<int>(counts_.size()) ||
        path.item >= counts_[static_cast<size_t>(path.section)])
        return;
    auto source = dataSource();
    if (!source)
        return;
    auto cell = source->cellForItemAt(*this, path);
    // A missing cell, or one that is already a subview here, is not placed again.
    if (!cell || cell->superview().get() == this)
        return;
    cell->apply(attributes);
    // A mark the data source set when it made the cell stays; reuse has already cleared any
    // earlier one.
    if (selected_.contains(path) && !cell->isSelected())
        cell->setSelected(true);
    visibleCells_[path] = cell;
    insertSubview(cell, insertionIndex(attributes.zIndex));
    if (auto watcher = delegate())
        watcher->willDisplayCell(*this, *cell, path);
}

void CollectionView::placeSupplementaryView(const LayoutAttributes& attributes) {
    const SupplementaryKey key{attributes.elementKind(), attributes.indexPath};
    if (auto shown = visibleSupplementary_.find(key); shown != visibleSupplementary_.end()) {
        shown->second->apply(attributes);
        return;
    }
    auto source = dataSource();
    if (!source)
        return;
    auto view = source->viewForSupplementaryElementOfKind(*this, key.first, key.second);
    if (!view || view->superview().get() == this)
        return;
    view->apply(attributes);
    visibleSupplementary_[key] = view;
    insertSubview(view, insertionIndex(attributes.zIndex));
    if (auto watcher = delegate())
        watcher->willDisplaySupplementaryView(*this, *view, key.first, key.second);
}

void CollectionView::hideCell(const IndexPath& path) {
    const auto found = visibleCells_.find(path);
    if (found == visibleCells_.end())
        return;
    auto cell = std::move(found->second);
    visibleCells_.erase(found);
    retireCell(path, cell);
}

void CollectionView::retireCell(const IndexPath& path,
                                const std::shared_ptr<CollectionViewCell>& cell) {
    // Removed before the delegate hears of it, then returned to the cell pool for a later dequeue.
    cell->removeFromSuperview();
    if (auto watcher = delegate())
        watcher->didEndDisplayingCell(*this, *cell, path);
    cells_.enqueue(cell);
}

void CollectionView::hideSupplementaryView(const SupplementaryKey& key) {
    const auto found = visibleSupplementary_.find(key);
    if (found == visibleSupplementary_.end())
        return;
    auto view = std::move(found->second);
    visibleSupplementary_.erase(found);
    view->removeFromSuperview();
    if (auto watcher = delegate())
        watcher->didEndDisplayingSupplementaryView(*this, *view, key.first, key.second);
    // Returned to its kind's pool, where a later dequeue of that kind can hand it out.
    supplementaryPool(key.first).enqueue(std::move(view));
}

void CollectionView::dropVisibleSet() {
    for (const auto& path : keysOf(visibleCells_))
        hideCell(path);
    for (const auto& key : keysOf(visibleSupplementary_))
        hideSupplementaryView(key);
}

void CollectionView::scrollToItem(const IndexPath& indexPath, ScrollPosition position,
                                  bool animated) {
    prepareLayoutIfNeeded();
    if (!layout_)
        return;
    const auto attributes = layout_->layoutAttributesForItem(indexPath);
    if (!attributes)
        return;
    const Rect item = attributes->frame;
    const auto size = bounds().size;
    const auto& inset = contentInset();
    Point offset = contentOffset();
    // For top, an item with minY 500 and a top inset of 20 gives offset.y 480; centred vertically,
    // midY 500 in 300-high bounds gives 350.
    switch (position) {
    case ScrollPosition::none:
        break;
    case ScrollPosition::top:
        offset.y = item.minY() - inset.top;
        break;
    case ScrollPosition::centeredVertically:
        offset.y = item.midY() - size.height / 2;
        break;
    case ScrollPosition::bottom:
        offset.y = item.maxY() - size.height + inset.bottom;
        break;
    case ScrollPosition::left:
        offset.x = item.minX() - inset.left;
        break;
    case ScrollPosition::centeredHorizontally:
        offset.x = item.midX() - size.width / 2;
        break;
    case ScrollPosition::right:
        offset.x = item.maxX() - size.width + inset.right;
        break;
    }
    const Point least = minimumContentOffset();
    const Point most = maximumContentOffset();
    // Clamped to the scrollable range, so items near the content's edges stop at the limit.
    offset = {std::clamp(offset.x, least.x, most.x), std::clamp(offset.y, least.y, most.y)};
    setContentOffset(offset, animated);
    // Updated right away rather than waiting for a layout pass.
    updateVisibleSet();
}

// Only shown cells are found; an item off screen gives null.
std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(const IndexPath& indexPath) const {
    const auto found = visibleCells_.find(indexPath);
    return found == visibleCells_.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    for (const auto& entry : visibleCells_)
        cells.push_back(entry.second);
    return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    return keysOf(visibleCells_);
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
    for (const auto& [path, shown] : visibleCells_) {
        if (shown.get() == &cell)
            return path;
    }
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItem(Point point) const {
    for (const auto& [path, cell] : visibleCells_) {
        // The point is in this view's coordinates; cells are checked in index path order and
        // hidden ones are skipped.
        if (!cell->isHidden() && cell->frame().contains(point))
            return path;
    }
    return std::nullopt;
}

std::shared_ptr<CollectionReusableView>
CollectionView::supplementaryView(const std::string& kind, const IndexPath& indexPath) const {
    const auto found = visibleSupplementary_.find({kind, indexPath});
    return found == visibleSupplementary_.end() ? nullptr : found->second;
}

// Selection.

void CollectionView::selectItem(const IndexPath& indexPath, bool animated,
                                ScrollPosition position) {
    if (!allowsSelection)
        return;
    // With single selection, every other selected item is deselected first; no delegate calls are
    // made here.
    if (!allowsMultipleSelection) {
        for (const auto& path : indexPathsForSelectedItems()) {
            if (path != indexPath)
                deselectItem(path, animated);
        }
    }
    selected_.insert(indexPath);
    if (auto cell = cellForItem(indexPath))
        cell->setSelected(true);
    if (position != ScrollPosition::none)
        scrollToItem(indexPath, position, animated);
}

// The animated flag is ignored; the mark and any shown cell change at once.
void CollectionView::deselectItem(const IndexPath& indexPath, bool) {
    selected_.erase(indexPath);
    if (auto cell = cellForItem(indexPath))
        cell->setSelected(false);
}

void CollectionView::touchesEnded(const std::vector<Touch>& touches) {
    // Read before ScrollView handles the end of the touch, so only a touch that did not scroll
    // selects.
    const bool scrolled = touchesScrolled();
    ScrollView::touchesEnded(touches);
    if (!scrolled && allowsSelection)
        selectFromTouch(touches.front().location(this));
}

void CollectionView::selectFromTouch(Point point) {
    const auto path = indexPathForItem(point);
    if (!path)
        return;
    // Held because the delegate callbacks below might release the view's other owners.
    auto keepAlive = shared_from_this();
    auto watcher = delegate();
    // With multiple selection, a tap on a selected item toggles it off without asking
    // shouldSelectItemAt.
    if (allowsMultipleSelection && selected_.contains(*path)) {
        deselectItem(*path, true);
        if (watcher)
            watcher->didDeselectItemAt(*this, *path);
        return;
    }
    // The delegate can veto the selection, and nothing changes then.
    if (watcher && !watcher->shouldSelectItemAt(*this, *path))
        return;
    if (!allowsMultipleSelection) {
        // Each previously selected item is deselected with a didDeselectItemAt call before the new
        // one is selected.
        for (const auto& previous : indexPathsForSelectedItems()) {
            if (previous == *path)
                continue;
            deselectItem(previous, true);
            if (watcher)
                watcher->didDeselectItemAt(*this, previous);
        }
    }
    // No scrolling, and selectItem finds nothing more to deselect.
    selectItem(*path, true, ScrollPosition::none);
    if (watcher)
        watcher->didSelectItemAt(*this, *path);
}

} // namespace ui
