/*
 * Drives a collection view with a flow layout of 390 × 100 rows through loading, scrolling, reuse,
 * batch updates, nibs, section headers, selection and scrolling to an item. One `Items` object is
 * both the data source and the delegate: it hands out `ItemCell`s dequeued under "Item", and logs
 * each show, hide, header and selection as text so the tests can compare the order of callbacks.
 * Most changes take effect only on a layout pass, which the tests trigger by draining the main
 * loop or calling `layoutIfNeeded`. The `show` helper loads a given number of items and clears the
 * log, so each test starts from a settled screen.
 */
#include "dispatch/MainLoop.h"
#include "ui/CollectionView.h"
#include "ui/FlowLayout.h"
#include "ui/InputDriver.h"
#include "ui/Window.h"

#include <gtest/gtest.h>
#include <set>

namespace {

using graphics::Point;
using graphics::Rect;
using graphics::Size;
using ui::IndexPath;

// A cell that remembers the item it shows and how often it was prepared for reuse.
class ItemCell : public ui::CollectionViewCell {
    // Key is private, so only `make` can build the argument the public constructor needs; every
    // ItemCell is therefore created through `make` and owned by a shared_ptr.
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<ItemCell> make() { return std::make_shared<ItemCell>(Key{}); }
    explicit ItemCell(Key) {}

    // Resetting `item` to -1 means a reused cell carries no stale number until the data source
    // sets one.
    void prepareForReuse() override {
        CollectionViewCell::prepareForReuse();
        ++preparedForReuse;
        item = -1;
    }

    // The nib test expects exactly one awakening per cell.
    void awakeFromNib() override { ++awoken; }

    int item = -1;
    int preparedForReuse = 0;
    int awoken = 0;
};

// A list of numbered items in sections, with a header per section, that logs what the view
// tells it.
class Items : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    // Starts as one empty section, so `numberOfSections` reports 1 even before `fill`.
    std::vector<std::vector<int>> sections{{}};
    std::vector<std::string> log;
    // Each distinct cell object the view handed out, which counts how many cells scrolling needed.
    std::vector<std::shared_ptr<ItemCell>> made;
    bool selectable = true;
    // Items the data source marks selected as it makes their cells.
    std::set<int> marked;

    void fill(int count) {
        sections = {{}};
        for (int item = 0; item < count; ++item)
            sections[0].push_back(item);
    }

    int numberOfSections(ui::CollectionView&) override { return static_cast<int>(sections.size()); }
    int numberOfItemsInSection(ui::CollectionView&, int section) override {
        return static_cast<int>(sections[static_cast<size_t>(section)].size());
    }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& view,
                                                          const IndexPath& path) override {
        // The cast holds because the fixture registers ItemCell under "Item".
        auto cell = std::static_pointer_cast<ItemCell>(view.dequeueReusableCell("Item", path));
        cell->item = sections[static_cast<size_t>(path.section)][static_cast<size_t>(path.item)];
        // Only the cell's flag is set, not the view's selection, which the mark test relies on.
        if (marked.contains(cell->item))
            cell->setSelected(true);
        // A reused cell is already in the list, so it is not counted twice.
        if (std::find(made.begin(), made.end(), cell) == made.end())
            made.push_back(cell);
        return cell;
    }
    std::shared_ptr<ui::CollectionReusableView>
    viewForSupplementaryElementOfKind(ui::CollectionView& view, const std::string& kind,
                                      const IndexPath& path) override {
        return view.dequeueReusableSupplementaryView(kind, "Header", path);
    }
    void willDisplayCell(ui::CollectionView&, ui::CollectionViewCell& cell,
                         const IndexPath&) override {
        log.push_back("show " + std::to_string(static_cast<ItemCell&>(cell).item));
    }
    void didEndDisplayingCell(ui::CollectionView&, ui::CollectionViewCell& cell,
                              const IndexPath&) override {
        log.push_back("hide " + std::to_string(static_cast<ItemCell&>(cell).item));
    }
    void willDisplaySupplementaryView(ui::CollectionView&, ui::CollectionReusableView&,
                                      const std::string&, const IndexPath& path) override {
        log.push_back("header " + std::to_string(path.section));
    }
    // Returning false makes a tap select nothing and log nothing.
    bool shouldSelectItemAt(ui::CollectionView&, const IndexPath&) override { return selectable; }
    void didSelectItemAt(ui::CollectionView&, const IndexPath& path) override {
        log.push_back("select " + std::to_string(path.item));
    }
};

// A full-screen list of 390 × 100 rows: eight and a half rows are visible.
class CollectionViewTest : public ::testing::Test {
protected:
    std::shared_ptr<ui::Window> window = ui::Window::make();
    std::shared_ptr<ui::FlowLayout> layout = ui::FlowLayout::make();
    std::shared_ptr<ui::CollectionView> view;
    std::shared_ptr<Items> items = std::make_shared<Items>();

    void SetUp() override {
        layout->itemSize = {390, 100};
        layout->minimumLineSpacing = 0;
        // The view has the window's size, which comes from the screen (844 tall by default).
        view = ui::CollectionView::make(window->bounds(), layout);
        view->registerClass<ItemCell>("Item");
        view->registerSupplementaryView(ui::elementKindSectionHeader, "Header",
                                        [] { return ui::CollectionReusableView::make(); });
        view->setDataSource(items);
        view->setDelegate(items);
        window->addSubview(view);
        window->makeKeyAndVisible();
    }

    // Draining the main loop runs the pending layout pass; clearing the log afterwards leaves only
    // what the test itself causes.
    void show(int count) {
        items->fill(count);
        view->reloadData();
        dispatch::mainloop::drain();
        items->log.clear();
    }

    std::vector<int> visibleItems() const {
        std::vector<int> shown;
        for (const auto& cell : view->visibleCells())
            shown.push_back(static_cast<ItemCell&>(*cell).item);
        return shown;
    }
};

// Both ends are included: `range("show", 0, 2)` gives "show 0", "show 1", "show 2".
std::vector<std::string> range(const char* verb, int first, int last) {
    std::vector<std::string> lines;
    for (int item = first; item <= last; ++item)
        lines.push_back(std::string(verb) + " " + std::to_string(item));
    return lines;
}

TEST_F(CollectionViewTest, ShowsWhatTheVisibleRectangleHoldsOnTheNextLayoutPass) {
    items->fill(100);
    view->reloadData();
    // `reloadData` alone makes no cells; they appear on the layout pass.
    EXPECT_TRUE(view->visibleCells().empty());
    dispatch::mainloop::drain();
    // Row n starts at y = 100 × n, so the 844-tall rectangle reaches row 8, which starts at 800.
    EXPECT_EQ(visibleItems(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(items->log, range("show", 0, 8));
    // 100 rows × 100 points give a content height of 10000.
    EXPECT_EQ(view->contentSize(), (Size{390, 10000}));
    EXPECT_EQ(view->cellForItem({0, 3})->frame(), Rect::make(0, 300, 390, 100));
}

TEST_F(CollectionViewTest, WillDisplayFollowsTheOrderOfScrollingDown) {
    show(100);
    view->scrollBy({0, 1000}, 20);
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
    for (const auto& line : items->log)
        (line.starts_with("show") ? shown : hidden).push_back(line);
    EXPECT_EQ(shown, range("show", 9, 18));
    // Row 9 is both shown and hidden: at offset 1000 the visible rectangle starts exactly where
    // row 9 ends (900 + 100), so row 10 comes first.
    EXPECT_EQ(hidden, range("hide", 0, 9));
    EXPECT_EQ(view->indexPathsForVisibleItems().front(), (IndexPath{0, 10}));
}

TEST_F(CollectionViewTest, ReusesScrolledAwayCellsAfterPreparingThem) {
    show(100);
    const auto first = std::static_pointer_cast<ItemCell>(view->cellForItem({0, 0}));
    view->scrollBy({0, 2000}, 40);
    // A hundred items shown with at most ten cells means that scrolled-away cells came back rather
    // than new ones being made.
    EXPECT_LE(items->made.size(), 10U);
    EXPECT_GE(first->preparedForReuse, 1);
    EXPECT_NE(first->item, 0);
    EXPECT_EQ(first->superview(), view) << "reused for an item further down";
    // Offset 2000 is the top of row 20.
    EXPECT_EQ(visibleItems().front(), 20);
}

TEST_F(CollectionViewTest, ScrollingThroughTouchesMovesTheContentWithinItsBounds) {
    show(20);
    ui::InputDriver driver(window);
    // Dragging up 600 points moves the offset by 600; 20 rows give 2000 points of content, so the
    // offset may reach 2000 − 844 = 1156.
    driver.drag({200, 700}, {200, 100});
    EXPECT_EQ(view->contentOffset(), (Point{0, 600}));
    // A 700-point drag down from 600 would give −100, which is clamped to 0.
    driver.drag({200, 100}, {200, 800}, 3);
    EXPECT_EQ(view->contentOffset(), (Point{0, 0})) << "held at the top";
    EXPECT_TRUE(std::find(items->log.begin(), items->log.end(), "select 1") == items->log.end())
        << "a drag selects nothing";
}

TEST_F(CollectionViewTest, BatchUpdatesDeleteLastFirstThenInsertWithCompletionsLater) {
    show(5);
    std::vector<std::string> order;
    // Deleting from the last index down keeps each later index valid, since removing item 4 does
    // not shift items 0–3.
    for (int item = 4; item >= 0; --item) {
        view->performBatchUpdates(
            [&, item] {
                items->sections[0].erase(items->sections[0].begin() + item);
                view->deleteItems({{0, item}});
            },
            [&, item](bool finished) {
                EXPECT_TRUE(finished);
                order.push_back("deleted " + std::to_string(item));
            });
    }
    // Each batch is applied at once, hiding its cell, while its completion is deferred.
    EXPECT_TRUE(order.empty()) << "completions wait for a later main-queue turn";
    EXPECT_TRUE(view->visibleCells().empty());
    EXPECT_EQ(items->log,
              (std::vector<std::string>{"hide 4", "hide 3", "hide 2", "hide 1", "hide 0"}));
    items->log.clear();

    view->performBatchUpdates(
        [&] {
            items->sections[0] = {10, 11, 12};
            view->insertItems({{0, 0}, {0, 1}, {0, 2}});
            // Laying out inside the batch waits for its end.
            view->layoutIfNeeded();
            EXPECT_TRUE(view->visibleCells().empty());
        },
        [&](bool) { order.push_back("inserted"); });
    // The layout deferred inside the batch ran when the batch ended, before any drain.
    EXPECT_EQ(visibleItems(), (std::vector<int>{10, 11, 12}));
    dispatch::mainloop::drain();
    // Completions run in the order their batches were made.
    EXPECT_EQ(order, (std::vector<std::string>{"deleted 4", "deleted 3", "deleted 2", "deleted 1",
                                               "deleted 0", "inserted"}));
}

TEST_F(CollectionViewTest, AnInsertionMovesTheVisibleCellsAfterIt) {
    show(3);
    const auto second = view->cellForItem({0, 1});
    view->performBatchUpdates([&] {
        items->sections[0].insert(items->sections[0].begin() + 1, 99);
        view->insertItems({{0, 1}});
    });
    // The same cell object moves to the new index, and its frame follows: index 2 × 100 = 200.
    EXPECT_EQ(view->cellForItem({0, 2}), second);
    EXPECT_EQ(visibleItems(), (std::vector<int>{0, 99, 1, 2}));
    EXPECT_EQ(second->frame().origin.y, 200);
}

TEST_F(CollectionViewTest, InconsistentUpdatesStopTheProgram) {
    struct Case {
        const char* name;
        std::function<void()> update;
        const char* message;
    };
    // Each case breaks the rule that the count after an update equals the count before, plus
    // insertions, minus deletions: 5 + 1 ≠ 7, and 5 − 1 ≠ 5; in the last case the count of 4 fits,
    // but index 5 lies past the last item, which is 4.
    const Case cases[] = {
        {"count not matching the insertions",
         [&] {
             view->performBatchUpdates([&] {
                 items->sections[0].push_back(7);
                 items->sections[0].push_back(8);
                 view->insertItems({{0, 5}});
             });
         },
         "invalid number of items in section 0.*after the update \\(7\\).*before the update "
         "\\(5\\).*1 inserted, 0 deleted"},
        {"deletion without a change of the data",
         [&] {
             view->deleteItems({{0, 0}});
         },
         "invalid number of items in section 0"},
        {"deletion past the end",
         [&] {
             items->sections[0].pop_back();
             view->deleteItems({{0, 5}});
         },
         "attempt to delete item 5 of section 0"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // EXPECT_DEATH runs the update in a child process, so its changes to `items` never reach
        // the next case; `show(5)` puts the fixture back to five items each time.
        show(5);
        EXPECT_DEATH(testCase.update(), testCase.message);
    }
}

TEST_F(CollectionViewTest, MakesCellsFromARegisteredNibAwokenBeforeUse) {
    int built = 0;
    // The builder runs once per cell and returns a fresh ItemCell each time.
    ui::Nib::registerNib("ItemNib", [&](const std::shared_ptr<ui::Responder>&) {
        ++built;
        return std::vector<std::shared_ptr<ui::View>>{ItemCell::make()};
    });
    view->registerNib(ui::Nib::named("ItemNib"), "Item");
    show(3);
    // Three visible items with nothing yet to reuse give three builds.
    EXPECT_EQ(built, 3);
    for (const auto& cell : view->visibleCells()) {
        EXPECT_EQ(static_cast<ItemCell&>(*cell).awoken, 1);
        EXPECT_EQ(cell->reuseIdentifier(), "Item");
    }
}

TEST_F(CollectionViewTest, DequeuingAnUnregisteredIdentifierStopsTheProgram) {
    EXPECT_DEATH((void)view->dequeueReusableCell("Nothing", {}),
                 "could not dequeue a view of kind: UICollectionElementKindCell with identifier "
                 "Nothing");
}

TEST_F(CollectionViewTest, ReloadDataTakesEffectOnTheNextLayoutPass) {
    show(3);
    items->fill(1);
    view->reloadData();
    // The old cells stay in place until the next layout pass.
    EXPECT_EQ(visibleItems().size(), 3U);
    view->layoutIfNeeded();
    EXPECT_EQ(visibleItems(), (std::vector<int>{0}));
    // The three old cells are hidden, then one cell is shown for item 0, the only item left.
    EXPECT_EQ(items->log, (std::vector<std::string>{"hide 0", "hide 1", "hide 2", "show 0"}));
}

TEST_F(CollectionViewTest, ShowsSectionHeadersAsSupplementaryViews) {
    // Gives each section a 50-point header above its rows.
    layout->headerReferenceSize = {390, 50};
    items->sections = {{0, 1}, {2, 3}};
    view->reloadData();
    dispatch::mainloop::drain();
    EXPECT_EQ(items->log, (std::vector<std::string>{"header 0", "show 0", "show 1", "header 1",
                                                    "show 2", "show 3"}));
    const auto header = view->supplementaryView(ui::elementKindSectionHeader, {1, 0});
    ASSERT_TRUE(header);
    // Section 0 takes 50 for its header plus two 100-point rows, so section 1's header starts at
    // 250.
    EXPECT_EQ(header->frame(), Rect::make(0, 250, 390, 50));
    EXPECT_EQ(header->reuseIdentifier(), "Header");
}

TEST_F(CollectionViewTest, TapSelectsTheItemWhenTheDelegateAgrees) {
    show(5);
    ui::InputDriver driver(window);
    EXPECT_TRUE(driver.tap(*view->cellForItem({0, 2})));
    EXPECT_EQ(items->log, (std::vector<std::string>{"select 2"}));
    EXPECT_TRUE(view->cellForItem({0, 2})->isSelected());

    driver.tap(*view->cellForItem({0, 3}));
    EXPECT_FALSE(view->cellForItem({0, 2})->isSelected()) << "single selection";
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 3}}));

    // With the delegate refusing, a tap neither selects nor logs.
    items->selectable = false;
    items->log.clear();
    driver.tap(*view->cellForItem({0, 4}));
    EXPECT_TRUE(items->log.empty());
}

TEST_F(CollectionViewTest, KeepsTheMarkTheDataSourceSetUntilSomethingChangesIt) {
    // Item 1 is flagged by the data source while it makes the cell, not selected through the view.
    items->marked = {1};
    show(100);
    EXPECT_TRUE(view->cellForItem({0, 1})->isSelected());
    EXPECT_TRUE(view->indexPathsForSelectedItems().empty()) << "a mark is not a selection";

    ui::InputDriver driver(window);
    driver.tap(*view->cellForItem({0, 2}));
    EXPECT_TRUE(view->cellForItem({0, 1})->isSelected()) << "only selections are cleared";
    EXPECT_TRUE(view->cellForItem({0, 2})->isSelected());

    items->marked.clear();
    // The round trip sends the cells for items 1 and 2 off screen and back; with `marked` now
    // empty, nothing sets item 1's flag again, while the view still holds item 2 as selected.
    view->scrollBy({0, 2000}, 40);
    view->scrollBy({0, -2000}, 40);
    EXPECT_FALSE(view->cellForItem({0, 1})->isSelected()) << "reuse clears the mark";
    EXPECT_TRUE(view->cellForItem({0, 2})->isSelected()) << "the selection is shown again";
}

TEST_F(CollectionViewTest, ScrollToItemAlignsItAndLaysOutAtOnce) {
    show(100);
    struct Case {
        ui::ScrollPosition position;
        IndexPath item;
        double offset;
    };
    // Item 50 spans 5000–5100: top aligns 5000; centring puts its middle, 5050, half the 844
    // height (422) below the offset; bottom puts 5100 at the lower edge; item 99 at the top would
    // need 9900, but the offset stops at 10000 − 844.
    const Case cases[] = {
        {ui::ScrollPosition::top, {0, 50}, 5000},
        {ui::ScrollPosition::centeredVertically, {0, 50}, 5050 - 422},
        {ui::ScrollPosition::bottom, {0, 50}, 5100 - 844},
        {ui::ScrollPosition::top, {0, 99}, 10000 - 844},
        {ui::ScrollPosition::top, {0, 0}, 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.item.item);
        // The offset and the cell are checked right after the call, without draining the loop.
        view->scrollToItem(testCase.item, testCase.position, false);
        EXPECT_EQ(view->contentOffset().y, testCase.offset);
        EXPECT_TRUE(view->cellForItem(testCase.item));
    }
}

TEST(ScrollView, TakesARateOutsideTheOpenUnitIntervalAsTheNormalRate) {
    auto view = ui::ScrollView::make();
    // 0 and 1 lie outside the open interval too, so like 90 and −1 they fall back to 0.998; only
    // 0.99 is kept.
    const std::pair<double, double> cases[] = {
        {0.99, 0.99}, {90.0, 0.998}, {0, 0.998}, {1, 0.998}, {-1, 0.998}};
    for (const auto& [given, taken] : cases) {
        SCOPED_TRACE(given);
        view->setDecelerationRate(given);
        EXPECT_EQ(view->decelerationRate(), taken);
    }
}

} // namespace
