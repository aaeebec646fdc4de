/*
 * Exercises the flow layout through a real collection view. Each case sets layout properties and
 * the data source's section counts and item sizes, then calls makeView, which builds the view,
 * wires up the data source and delegate, and runs a first layout pass. Frames are then read back
 * from the layout by index path and compared with values worked out by hand from insets, spacings
 * and item sizes. The pinned-header case also scrolls the view and checks both the layout
 * attributes and the live header view at each offset.
 */
#include "dispatch/MainLoop.h"
#include "ui/CollectionView.h"
#include "ui/FlowLayout.h"

#include <gtest/gtest.h>

namespace {

using graphics::Rect;
using graphics::Size;
using ui::IndexPath;

// Serves as both data source and flow delegate. counts holds one entry per section, so the default
// {0} is a single empty section.
class Counts : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
public:
    std::vector<int> counts{0};
    // Returning no size leaves the layout to use its itemSize, which the wrapping case relies on
    // to get 100 x 50 items.
    std::function<std::optional<Size>(const IndexPath&)> sizes = [](const IndexPath&) {
        return std::nullopt;
    };

    int numberOfSections(ui::CollectionView&) override { return static_cast<int>(counts.size()); }
    int numberOfItemsInSection(ui::CollectionView&, int section) override {
        return counts[static_cast<size_t>(section)];
    }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& view,
                                                          const IndexPath& path) override {
        // "Cell" here and "Header" below match the identifiers that makeView registers.
        return view.dequeueReusableCell("Cell", path);
    }
    std::shared_ptr<ui::CollectionReusableView>
    viewForSupplementaryElementOfKind(ui::CollectionView& view, const std::string& kind,
                                      const IndexPath& path) override {
        return view.dequeueReusableSupplementaryView(kind, "Header", path);
    }
    std::optional<Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&,
                                      const IndexPath& path) override {
        return sizes(path);
    }
};

class FlowLayoutTest : public ::testing::Test {
protected:
    std::shared_ptr<ui::FlowLayout> layout = ui::FlowLayout::make();
    std::shared_ptr<Counts> source = std::make_shared<Counts>();
    std::shared_ptr<ui::CollectionView> view;

    void makeView(const Rect& frame) {
        view = ui::CollectionView::make(frame, layout);
        view->registerClass<ui::CollectionViewCell>("Cell");
        view->registerSupplementaryView(ui::elementKindSectionHeader, "Header",
                                        [] { return ui::CollectionReusableView::make(); });
        view->setDataSource(source);
        view->setDelegate(source);
        // Running layout here means the layout's attributes are ready before any frame is read.
        view->layoutIfNeeded();
    }

    // Takes the item before the section, the reverse of the IndexPath order {section, item}.
    Rect itemFrame(int item, int section = 0) {
        return layout->layoutAttributesForItem({section, item})->frame;
    }
};

TEST_F(FlowLayoutTest, PlacesAHorizontalStripOfChips) {
    layout->scrollDirection = ui::ScrollDirection::horizontal;
    layout->sectionInset = {0, 8, 0, 8};
    layout->minimumInteritemSpacing = 10;
    layout->minimumLineSpacing = 12;
    source->counts = {4};
    source->sizes = [](const IndexPath& path) {
        return std::optional<Size>{{80.0 + 20 * path.item, 40}};
    };
    makeView(Rect::make(0, 0, 390, 50));

    // Each chip is alone in its 50-high column, so minimumLineSpacing, not the interitem spacing,
    // separates them: 8 + 80 + 12 = 100, then 100 + 100 + 12 = 212, then 212 + 120 + 12 = 344.
    const Rect expected[] = {Rect::make(8, 0, 80, 40), Rect::make(100, 0, 100, 40),
                             Rect::make(212, 0, 120, 40), Rect::make(344, 0, 140, 40)};
    for (int item = 0; item < 4; ++item) {
        SCOPED_TRACE(item);
        EXPECT_EQ(itemFrame(item), expected[item]);
    }
    // The last chip ends at 344 + 140 = 484, and the right inset of 8 brings the width to 492.
    EXPECT_EQ(layout->collectionViewContentSize(), (Size{492, 50}));
    EXPECT_EQ(view->indexPathsForVisibleItems().size(), 4U) << "the last chip is partly visible";
    // The bounds now span 400 to 790, and only the last chip, at 344 to 484, still overlaps them.
    view->setContentOffset({400, 0});
    view->layoutIfNeeded();
    EXPECT_EQ(view->indexPathsForVisibleItems(), (std::vector<IndexPath>{{0, 3}}));
}

TEST_F(FlowLayoutTest, FillsRowsThenWrapsVertically) {
    layout->itemSize = {100, 50};
    layout->minimumInteritemSpacing = 10;
    layout->minimumLineSpacing = 5;
    layout->sectionInset = {20, 10, 30, 10};
    layout->headerReferenceSize = {0, 40};
    source->counts = {4, 1};
    makeView(Rect::make(0, 0, 340, 600));

    struct Case {
        IndexPath path;
        Rect frame;
    };
    // With 320 points between the side insets, three items fit per row: 100 + 10 + 100 + 10 + 100
    // = 320. Section 0's header fills 0 to 40, and the top inset puts the first row at 60. The
    // second row is at 60 + 50 + 5 = 115. That row ends at 165, and the bottom inset closes the
    // section at 195. Section 1's header starts there, and its item sits at 195 + 40 + 20 = 255.
    const Case cases[] = {
        {{0, 0}, Rect::make(10, 60, 100, 50)},  {{0, 1}, Rect::make(120, 60, 100, 50)},
        {{0, 2}, Rect::make(230, 60, 100, 50)}, {{0, 3}, Rect::make(10, 115, 100, 50)},
        {{1, 0}, Rect::make(10, 255, 100, 50)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.path.section * 10 + testCase.path.item);
        EXPECT_EQ(itemFrame(testCase.path.item, testCase.path.section), testCase.frame);
    }
    EXPECT_EQ(
        layout->layoutAttributesForSupplementaryView(ui::elementKindSectionHeader, {1, 0})->frame,
        Rect::make(0, 195, 340, 40));
    // The last item ends at 255 + 50, and the bottom inset of 30 gives 335. The width is the
    // view's.
    EXPECT_EQ(layout->collectionViewContentSize(), (Size{340, 335}));
    // Section 0 has four items, so index 4 has no attributes.
    EXPECT_FALSE(layout->layoutAttributesForItem({0, 4}));
}

TEST_F(FlowLayoutTest, PinnedHeadersStayAtTheTopUntilTheirSectionEnds) {
    layout->itemSize = {390, 100};
    layout->minimumLineSpacing = 0;
    layout->headerReferenceSize = {390, 50};
    layout->sectionHeadersPinToVisibleBounds = true;
    source->counts = {4, 4};
    makeView(Rect::make(0, 0, 390, 300));
    // Section 0 runs from 0 to 450, section 1 from 450 to 900.
    struct Case {
        double offset;
        double header0;
        double header1;
    };
    // A header follows the offset but stops when its bottom meets its section's end. At 420,
    // header 0 stays at 450 - 50 = 400, and header 1 keeps its own place at 450 until the offset
    // passes it. Only elements inside the bounds come back, so at 600 header 0 is not checked.
    const Case cases[] = {
        {0, 0, 450}, {120, 120, 450}, {400, 400, 450}, {420, 400, 450}, {600, 400, 600},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.offset);
        view->setContentOffset({0, testCase.offset});
        view->layoutIfNeeded();
        const auto attributes = layout->layoutAttributesForElements(view->bounds());
        for (const auto& element : attributes) {
            if (element->category() != ui::ElementCategory::supplementaryView)
                continue;
            EXPECT_EQ(element->frame.origin.y,
                      element->indexPath.section == 0 ? testCase.header0 : testCase.header1);
            EXPECT_GT(element->zIndex, 0);
        }
    }
    const auto header = view->supplementaryView(ui::elementKindSectionHeader, {1, 0});
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame().origin.y, 600);
    // The live header view follows the last offset, 600, and sits last among the subviews, so it
    // is drawn over the cells.
    EXPECT_EQ(view->subviews().back(), header) << "a pinned header covers the cells";
}

} // namespace
