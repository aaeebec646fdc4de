/*
 * Tests for the two-column staggered layout that work out frames from the delegate's item heights,
 * checked against hand-computed numbers. The Heights helper acts as both the data source and the
 * layout delegate and counts how often a height is asked for. The fixture's show() wires one
 * shared layout to a fresh collection view and lays it out; tests then read the layout's cache
 * directly. With width 375, each column is 187.5 wide; an item of height h gets a slot h/2 + 9
 * tall, inset by 4.5 on every side, and items alternate columns in order whatever their heights.
 */
#include "Varnelo/browse/PinterestLayout.h"
#include "foundation/Console.h"
#include "ui/CollectionView.h"

#include <gtest/gtest.h>

namespace {

using graphics::Rect;
using varnelo::PinterestLayout;

// A list of items with fixed heights that answers both the collection view and the layout.
class Heights : public ui::CollectionViewDataSource, public varnelo::PinterestLayoutDelegate {
public:
    explicit Heights(std::vector<double> heights) : heights_(std::move(heights)) {}

    // The count comes straight from the heights list, so the item count and the heights always
    // agree.
    int numberOfItemsInSection(ui::CollectionView&, int) override {
        return static_cast<int>(heights_.size());
    }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& view,
                                                          const ui::IndexPath& path) override {
        return view.dequeueReusableCell("cell", path);
    }
    // Counts each question, so tests can see how often the layout asks; at() throws for an item
    // past the list.
    double heightForItem(const ui::IndexPath& path) override {
        ++questions;
        return heights_.at(static_cast<size_t>(path.item));
    }

    int questions = 0;

private:
    std::vector<double> heights_;
};

class StaggeredLayout : public ::testing::Test {
protected:
    // A collection view `width` points wide showing the items.
    void show(std::vector<double> heights, double width = 375) {
        // The layout's delegate and the view's data source are the same object, so heights and
        // counts come from one list.
        items = std::make_shared<Heights>(std::move(heights));
        layout->delegate = items;
        view = ui::CollectionView::make(Rect::make(0, 0, width, 600), layout);
        view->registerClass<ui::CollectionViewCell>("cell");
        view->setDataSource(items);
        // Forces the layout pass now, so the cache is filled before the test reads it.
        view->layoutIfNeeded();
    }

    std::shared_ptr<PinterestLayout> layout = PinterestLayout::make();
    std::shared_ptr<Heights> items;
    std::shared_ptr<ui::CollectionView> view;
};

TEST_F(StaggeredLayout, PlacesItemsInTurnAcrossColumnsWhateverTheirHeights) {
    show({200, 100, 100});

    ASSERT_EQ(layout->cache.size(), 3u);
    // Column width 375/2 = 187.5, inset to 178.5. Item 0 (200) gets slot 109, frame height 100.
    // Item 1 (100) goes to column 1, at x 187.5 + 4.5 = 192, frame height 50. Item 2 goes back to
    // column 0 at y 109 + 4.5 = 113.5.
    const Rect expected[] = {Rect::make(4.5, 4.5, 178.5, 100), Rect::make(192, 4.5, 178.5, 50),
                             Rect::make(4.5, 113.5, 178.5, 50)};
    for (size_t item = 0; item < 3; ++item) {
        SCOPED_TRACE(item);
        EXPECT_EQ(layout->cache[item]->frame, expected[item]);
        EXPECT_EQ(layout->cache[item]->indexPath, ui::IndexPath::make(static_cast<int>(item), 0));
        EXPECT_EQ(view->cellForItem(ui::IndexPath::make(static_cast<int>(item), 0))->frame(),
                  expected[item]);
    }
    EXPECT_DOUBLE_EQ(layout->contentWidth(), 375);
    // The tallest column sets the content height: column 0 is 109 + 59 = 168, column 1 only 59.
    EXPECT_DOUBLE_EQ(layout->contentHeight, 168);
    EXPECT_EQ(layout->collectionViewContentSize(), (graphics::Size{375, 168}));
    EXPECT_EQ(view->contentSize(), (graphics::Size{375, 168}));
}

TEST_F(StaggeredLayout, ContentWidthLeavesOutTheSideInsets) {
    show({200, 100});
    view->setContentInset({.top = 10, .left = 20, .bottom = 10, .right = 15});
    layout->invalidateLayout();
    view->layoutIfNeeded();

    // 375 - 20 - 15 = 340 wide, so each column is 170: item 1 starts at x 170 + 4.5 = 174.5 and is
    // 170 - 9 = 161 wide.
    EXPECT_DOUBLE_EQ(layout->contentWidth(), 340);
    EXPECT_EQ(layout->cache[1]->frame, Rect::make(174.5, 4.5, 161, 50));
}

TEST_F(StaggeredLayout, QueriesAnswerFromTheCache) {
    show({200, 100, 100});

    struct Case {
        const char* name;
        Rect rect;
        std::vector<int> items;
    };
    // Frames from the first test: the right column's top hits only item 1; the third rectangle
    // starts below item 1's end at y 54.5 and right of item 2; the fourth starts below the content
    // height of 168.
    const Case cases[] = {
        {"everything", Rect::make(0, 0, 375, 600), {0, 1, 2}},
        {"the right column's top", Rect::make(300, 0, 10, 10), {1}},
        {"below the second item", Rect::make(200, 60, 100, 100), {}},
        {"beyond the content", Rect::make(0, 500, 375, 100), {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::vector<int> found;
        for (const auto& attributes : layout->layoutAttributesForElements(testCase.rect))
            found.push_back(attributes->indexPath.item);
        EXPECT_EQ(found, testCase.items);
    }
    EXPECT_EQ(layout->layoutAttributesForItem(ui::IndexPath::make(2, 0)), layout->cache[2]);
    // An item index past the cache gives null rather than failing.
    EXPECT_EQ(layout->layoutAttributesForItem(ui::IndexPath::make(3, 0)), nullptr);

    const auto header = layout->layoutAttributesForSupplementaryView(ui::elementKindSectionHeader,
                                                                     ui::IndexPath::make(0, 0));
    EXPECT_EQ(header->frame, Rect::make(0, 0, 375, 150));
    const auto footer = layout->layoutAttributesForSupplementaryView(ui::elementKindSectionFooter,
                                                                     ui::IndexPath::make(0, 0));
    EXPECT_TRUE(footer->frame.isEmpty());
}

TEST_F(StaggeredLayout, WithoutItemsOrCollectionViewTheCacheIsEmpty) {
    show({});
    EXPECT_TRUE(layout->cache.empty());
    EXPECT_TRUE(layout->layoutAttributesForElements(Rect::make(0, 0, 375, 600)).empty());
    // With no items the width still comes from the view while the height is 0.
    EXPECT_EQ(layout->collectionViewContentSize(), (graphics::Size{375, 0}));

    auto detached = PinterestLayout::make();
    detached->prepare();
    EXPECT_TRUE(detached->cache.empty());
    // A layout with no collection view has no width, so its content size is zero in both
    // directions.
    EXPECT_EQ(detached->collectionViewContentSize(), (graphics::Size{0, 0}));
}

TEST_F(StaggeredLayout, EveryPreparationStartsTheContentHeightAgain) {
    show({200, 100, 100});
    items = std::make_shared<Heights>(std::vector<double>{40});
    layout->delegate = items;
    view->setDataSource(items);
    view->layoutIfNeeded();

    // Preparation starts the height again from zero: the single 40-high item gives 40/2 + 9 = 29,
    // with nothing kept from the earlier 168.
    EXPECT_DOUBLE_EQ(layout->contentHeight, 29);
    EXPECT_EQ(view->contentSize().height, 29);
}

TEST_F(StaggeredLayout, EveryScrollStepPreparesAgainAskingForEachItem) {
    show(std::vector<double>(40, 300));
    const int asked = items->questions;
    EXPECT_EQ(asked, 40);

    // Any bounds change invalidates the layout, and each new preparation asks for every height
    // again, so the count grows in whole multiples of 40.
    view->scrollBy({0, 100}, 4);
    view->layoutIfNeeded();
    EXPECT_TRUE(layout->shouldInvalidateLayout(view->bounds()));
    EXPECT_GE(items->questions, asked + 40);
    EXPECT_EQ(items->questions % 40, 0);
}

TEST_F(StaggeredLayout, AHeaderComesFirstWithoutTakingRoom) {
    layout->isHeaderVisible = true;
    show({200, 100});

    // The header is one more cache entry: three entries for two items.
    ASSERT_EQ(layout->cache.size(), 3u);
    EXPECT_EQ(layout->cache[0]->category(), ui::ElementCategory::supplementaryView);
    EXPECT_EQ(layout->cache[0]->elementKind(), ui::elementKindSectionHeader);
    // The first item keeps the frame it has with no header, so the header takes no vertical room.
    EXPECT_EQ(layout->cache[1]->frame, Rect::make(4.5, 4.5, 178.5, 100));
    // Items are looked up by position, so the header shifts them by one.
    EXPECT_EQ(layout->layoutAttributesForItem(ui::IndexPath::make(1, 0)), layout->cache[1]);
}

TEST_F(StaggeredLayout, AttributesAKeeperHoldsOutliveLaterPreparationsUnchanged) {
    show({200, 100, 100});
    const auto kept = layout->layoutAttributesForItem(ui::IndexPath::make(2, 0));
    ASSERT_TRUE(kept);
    const Rect keptFrame = kept->frame;

    // The new preparation builds new attribute objects, so the object kept from before keeps its
    // old frame and index path.
    items = std::make_shared<Heights>(std::vector<double>{60, 60, 60});
    layout->delegate = items;
    view->setDataSource(items);
    view->layoutIfNeeded();

    EXPECT_EQ(kept->frame, keptFrame);
    EXPECT_EQ(kept->indexPath, ui::IndexPath::make(2, 0));
    ASSERT_EQ(layout->cache.size(), 3u);
    EXPECT_NE(layout->cache[2], kept);
    // With three 60-high items: slot 60/2 + 9 = 39, so item 2 in column 0 sits at y 39 + 4.5 =
    // 43.5 and is 30 high.
    EXPECT_EQ(layout->cache[2]->frame, Rect::make(4.5, 43.5, 178.5, 30));
}

TEST_F(StaggeredLayout, EveryPreparationStartsEachCellsAttributesAfresh) {
    show({200, 100, 100});
    // Changes made to a cached object are not carried into the next preparation, because its
    // attributes are built anew.
    auto& changed = *layout->cache[1];
    changed.alpha = 0.5;
    changed.zIndex = 3;
    changed.isHidden = true;
    changed.frame = Rect::make(1, 2, 3, 4);

    layout->invalidateLayout();
    view->layoutIfNeeded();

    const auto& again = *layout->cache[1];
    EXPECT_EQ(again.frame, Rect::make(192, 4.5, 178.5, 50));
    EXPECT_EQ(again.indexPath, ui::IndexPath::make(1, 0));
    EXPECT_DOUBLE_EQ(again.alpha, 1);
    EXPECT_EQ(again.zIndex, 0);
    EXPECT_FALSE(again.isHidden);
    EXPECT_EQ(again.category(), ui::ElementCategory::cell);
}

TEST(StaggeredLayoutLifetime, SaysGoodbyeWhenReleased) {
    foundation::Console::Capture console;
    // The temporary layout is released at the end of this statement, which prints exactly one line
    // to the console.
    PinterestLayout::make();
    EXPECT_EQ(console.lines(), std::vector<std::string>{"See you from pinterest 😜"});
}

} // namespace
