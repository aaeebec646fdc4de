// Scrolling a collection view of 3,000 items one screen at a time, with a custom layout of two
// staggered columns that (like the app's grid layout) is prepared again on every bounds change,
// and with the same layout kept across scroll steps for comparison.

#include "ui/CollectionView.h"
#include "ui/Screen.h"

#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

using graphics::Rect;
using ui::IndexPath;

// Both the data source's item count and the number of heights the benchmark fills come from this
// value.
constexpr int itemCount = 3000;

// Two columns filled in turn, each cell as tall as its item says.
class StaggeredColumns : public ui::CollectionViewLayout {
public:
    explicit StaggeredColumns(bool invalidatesOnScroll)
        : invalidatesOnScroll_(invalidatesOnScroll) {}

    // This must hold an entry for every item the view reports, because prepare indexes it directly
    // by item.
    std::vector<double> heights;

    // The cache is rebuilt from scratch. Item i goes to column i % 2 at that column's current top.
    // With heights 120, 157 and 194, item 0 spans 0 to 120 in column 0, item 1 spans 0 to 157 in
    // column 1, and item 2 spans 120 to 314 in column 0, so the content height is 314.
    void prepare() override {
        cache_.clear();
        contentHeight_ = 0;
        auto view = collectionView();
        // Without a view, the cache stays empty and the content height stays 0.
        if (!view)
            return;
        const double columnWidth = view->bounds().width() / 2;
        double columnTops[2] = {0, 0};
        const int items = view->numberOfItems(0);
        for (int item = 0; item < items; ++item) {
            const int column = item % 2;
            auto attributes = ui::LayoutAttributes::forCell({0, item});
            const double height = heights[static_cast<size_t>(item)];
            attributes->frame =
                Rect::make(column * columnWidth, columnTops[column], columnWidth, height)
                    .insetBy(4.5, 4.5);
            columnTops[column] += height;
            // Content height is the taller column's bottom, measured before the 4.5-point inset.
            contentHeight_ = std::max(contentHeight_, columnTops[column]);
            cache_.push_back(std::move(attributes));
        }
    }
    graphics::Size collectionViewContentSize() const override {
        auto view = collectionView();
        return {view ? view->bounds().width() : 0, contentHeight_};
    }
    std::vector<std::shared_ptr<ui::LayoutAttributes>>
    layoutAttributesForElements(const Rect& rect) override {
        std::vector<std::shared_ptr<ui::LayoutAttributes>> found;
        for (const auto& attributes : cache_) {
            if (attributes->frame.intersects(rect))
                found.push_back(attributes);
        }
        return found;
    }
    std::shared_ptr<ui::LayoutAttributes> layoutAttributesForItem(const IndexPath& path) override {
        // An item past the cache, for example before the first prepare, gets null.
        return path.item < static_cast<int>(cache_.size()) ? cache_[static_cast<size_t>(path.item)]
                                                           : nullptr;
    }
    // True makes each scroll step's bounds change run prepare again over all items, which is the
    // case being measured.
    bool shouldInvalidateLayout(const Rect&) override { return invalidatesOnScroll_; }

private:
    bool invalidatesOnScroll_;
    std::vector<std::shared_ptr<ui::LayoutAttributes>> cache_;
    double contentHeight_ = 0;
};

class Items : public ui::CollectionViewDataSource {
public:
    int numberOfItemsInSection(ui::CollectionView&, int) override { return itemCount; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& view,
                                                          const IndexPath& path) override {
        return view.dequeueReusableCell("Cell", path);
    }
};

void ScrollOneScreenPerStep(benchmark::State& state) {
    const bool invalidates = state.range(0) != 0;
    auto layout = std::make_shared<StaggeredColumns>(invalidates);
    for (int item = 0; item < itemCount; ++item)
        layout->heights.push_back(120 + (item * 37) % 180);
    const Rect screen = ui::Screen::main().bounds();
    auto view = ui::CollectionView::make(screen, layout);
    auto items = std::make_shared<Items>();
    view->registerClass<ui::CollectionViewCell>("Cell");
    view->setDataSource(items);
    view->layoutIfNeeded();
    // This is the largest offset that still shows a full screen of content.
    const double bottom = view->contentSize().height - screen.height();
    size_t cellsShown = 0;
    for (auto _ : state) {
        // Each step moves one screen height, and once that would pass the bottom it jumps back to
        // the top rather than clamping.
        double next = view->contentOffset().y + screen.height();
        if (next > bottom)
            next = 0;
        view->setContentOffset({0, next});
        view->layoutIfNeeded();
        cellsShown += view->visibleCells().size();
    }
    // This is the average number of visible cells per step, which checks that both variants lay
    // out the same work.
    state.counters["cells/step"] = benchmark::Counter(static_cast<double>(cellsShown) /
                                                      static_cast<double>(state.iterations()));
    state.SetLabel(invalidates ? "layout prepared every step" : "layout kept");
}

} // namespace

BENCHMARK(ScrollOneScreenPerStep)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
