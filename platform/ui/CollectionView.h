#pragma once

#include "ui/CollectionViewCell.h"
#include "ui/CollectionViewDataSource.h"
#include "ui/CollectionViewDelegate.h"
#include "ui/CollectionViewLayout.h"
#include "ui/Nib.h"
#include "ui/ReusePool.h"
#include "ui/ScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ui {

enum class ScrollPosition {
    none,
    top,
    centeredVertically,
    bottom,
    left,
    centeredHorizontally,
    right,
};

// A scroll view that shows items in sections, placed by its layout and supplied by its data
// source, and tells its delegate what it shows and what the user selects.
//
// The visible set: each layout pass asks the layout for the attributes in the visible
// rectangle (the bounds) and makes it the set of cells and supplementary views in the view.
// An element that enters is asked of the data source (which dequeues it), placed, added and
// announced with willDisplay, in the layout's order; one that leaves is removed, announced
// with didEndDisplaying and queued for reuse under its identifier. So scrolling down shows
// new items in the order a user sees them appear.
//
// Data: the item counts are read from the data source on the first layout pass and after
// reloadData (which takes effect on the next layout pass, as on the platform). A batch update
// runs its body at once; the insertions and deletions made in it must account for the change
// of every section's count, else the program stops with the platform's message. Deletions
// name items as they were before the batch, insertions as they are after it. The visible set
// follows at the end of the batch; the completion runs on a later main-queue turn.
//
// Selection: a tap on a cell (a touch that neither moved the content nor was kept by a
// gesture recogniser) selects its item if the delegate agrees; programmatic selection tells
// the delegate nothing. Main queue only.
class CollectionView : public ScrollView {
    struct Key {
        explicit Key() = default;
    };

public:
    using CellFactory = ReusePool<CollectionViewCell>::Factory;
    using SupplementaryFactory = ReusePool<CollectionReusableView>::Factory;
    using Completion = std::function<void(bool finished)>;

    static std::shared_ptr<CollectionView> make(const graphics::Rect& frame,
                                                std::shared_ptr<CollectionViewLayout> layout);
    CollectionView(Key, const graphics::Rect& frame) : CollectionView(frame) {}
    ~CollectionView() override;

    // The layout: the view keeps it and is its collectionView().
    [[nodiscard]] const std::shared_ptr<CollectionViewLayout>& collectionViewLayout() const {
        return layout_;
    }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);

    // Data source and delegate, held weakly; the delegate is also the scroll-view delegate.
    [[nodiscard]] std::shared_ptr<CollectionViewDataSource> dataSource() const {
        return dataSource_.lock();
    }
    void setDataSource(const std::shared_ptr<CollectionViewDataSource>& dataSource);
    [[nodiscard]] std::shared_ptr<CollectionViewDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(const std::shared_ptr<CollectionViewDelegate>& delegate);

    // Registration by reuse identifier: a factory (a class) or a nib whose first top-level
    // view is the cell. Registering an identifier again replaces what was registered.
    void registerCell(const std::string& identifier, CellFactory factory);
    template <class Cell> void registerClass(const std::string& identifier) {
        registerCell(identifier, [] { return Cell::make(); });
    }
    void registerNib(const std::shared_ptr<Nib>& nib, const std::string& identifier);
    void registerSupplementaryView(const std::string& kind, const std::string& identifier,
                                   SupplementaryFactory factory);
    void registerNib(const std::shared_ptr<Nib>& nib, const std::string& kind,
                     const std::string& identifier);

    // A cell waiting for reuse under the identifier (prepared with prepareForReuse), or a new
    // one. An identifier that was never registered stops the program.
    [[nodiscard]] std::shared_ptr<CollectionViewCell>
    dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);
    [[nodiscard]] std::shared_ptr<CollectionReusableView>
    dequeueReusableSupplementaryView(const std::string& kind, const std::string& identifier,
                                     const IndexPath& indexPath);

    // The counts the view works with: the data source's, as read when the view last loaded
    // its data. Subclasses may answer themselves.
    [[nodiscard]] virtual int numberOfSections();
    [[nodiscard]] virtual int numberOfItems(int section);

    // Drops every cell and reads the data again on the next layout pass.
    void reloadData();
    void performBatchUpdates(const std::function<void()>& updates, Completion completion = {});
    // Outside a batch each is a batch of its own.
    void insertItems(const std::vector<IndexPath>& indexPaths);
    void deleteItems(const std::vector<IndexPath>& indexPaths);

    // Scrolls so that the item's frame sits at the position (held inside the content), and
    // lays out at once.
    void scrollToItem(const IndexPath& indexPath, ScrollPosition position, bool animated);

    // The visible set.
    [[nodiscard]] std::shared_ptr<CollectionViewCell> cellForItem(const IndexPath& indexPath) const;
    // In index-path order.
    [[nodiscard]] std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    [[nodiscard]] std::vector<IndexPath> indexPathsForVisibleItems() const;
    [[nodiscard]] std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
    // The visible item under a point in the view's (content) coordinates.
    [[nodiscard]] std::optional<IndexPath> indexPathForItem(graphics::Point point) const;
    [[nodiscard]] std::shared_ptr<CollectionReusableView>
    supplementaryView(const std::string& kind, const IndexPath& indexPath) const;

    // Selection.
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    [[nodiscard]] std::vector<IndexPath> indexPathsForSelectedItems() const {
        return {selected_.begin(), selected_.end()};
    }
    void selectItem(const IndexPath& indexPath, bool animated, ScrollPosition position);
    void deselectItem(const IndexPath& indexPath, bool animated);

    void touchesEnded(const std::vector<Touch>& touches) override;

protected:
    explicit CollectionView(const graphics::Rect& frame) : ScrollView(frame) {}

    // Loads the data if needed, prepares an invalid layout and brings the visible set in line
    // with the visible rectangle. Does nothing inside a batch update: the batch lays out
    // when it ends.
    void layoutSubviews() override;
    void boundsDidChange(const graphics::Rect& oldBounds) override;

private:
    struct Batch {
        std::vector<IndexPath> insertions;
        std::vector<IndexPath> deletions;
        std::vector<Completion> completions;
    };
    using SupplementaryKey = std::pair<std::string, IndexPath>;

    void loadCountsIfNeeded();
    [[nodiscard]] std::vector<int> sourceCounts();
    void prepareLayoutIfNeeded();
    void commit(Batch batch);
    void checkConsistency(const Batch& batch, const std::vector<int>& before,
                          const std::vector<int>& after) const;
    void moveVisibleIndexPaths(const Batch& batch);
    void updateVisibleSet();
    void placeCell(const LayoutAttributes& attributes);
    void placeSupplementaryView(const LayoutAttributes& attributes);
    void hideCell(const IndexPath& indexPath);
    void retireCell(const IndexPath& indexPath, const std::shared_ptr<CollectionViewCell>& cell);
    void hideSupplementaryView(const SupplementaryKey& key);
    void dropVisibleSet();
    // Cells go below the elements the layout raises (a pinned header), in hit testing too.
    [[nodiscard]] size_t insertionIndex(int zIndex) const;
    [[nodiscard]] ReusePool<CollectionReusableView>& supplementaryPool(const std::string& kind);
    // The view's own steps in reuse: the identifier and the applied attributes are its to set.
    static void markMade(CollectionReusableView& view, const std::string& identifier);
    static void forgetPlacement(CollectionReusableView& view);
    void selectFromTouch(graphics::Point point);
    template <class Map> static std::vector<typename Map::key_type> keysOf(const Map& map);

    std::shared_ptr<CollectionViewLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> delegate_;

    // Reuse: one pool for the cells, one per kind of supplementary view.
    ReusePool<CollectionViewCell> cells_{markMade, forgetPlacement};
    std::map<std::string, ReusePool<CollectionReusableView>> supplementaryPools_;

    // The counts as last read; stale until the first layout pass and after reloadData.
    std::vector<int> counts_;
    bool countsLoaded_ = false;
    bool reloadPending_ = false;
    std::optional<Batch> batch_;
    bool updatingVisibleSet_ = false;

    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visibleCells_;
    std::map<SupplementaryKey, std::shared_ptr<CollectionReusableView>> visibleSupplementary_;
    std::set<IndexPath> selected_;
};

} // namespace ui
