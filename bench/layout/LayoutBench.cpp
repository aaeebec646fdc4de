// The staggered layout's preparation, which runs on every data update and every scroll step,
// beside a bare loop that computes the same frames into plain records, and one scroll step of
// the whole grid.
#include "Varnelo/browse/BrowseNibs.h"
#include "Varnelo/browse/PinterestCollectionView.h"
#include "Varnelo/browse/PinterestLayout.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "ui/CollectionView.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// Items of varied heights, as the service sends them; without previews, so the grid starts no
// downloads.
std::vector<varnelo::Content> items(int count) {
    std::vector<varnelo::Content> made(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index) {
        auto& item = made[static_cast<size_t>(index)];
        item.id = "item" + std::to_string(index);
        item.images.emplace();
        item.images->original.emplace();
        item.images->original->height = std::to_string(120 + (index * 37) % 260);
    }
    return made;
}

class Heights : public ui::CollectionViewDataSource, public varnelo::PinterestLayoutDelegate {
public:
    explicit Heights(int count) : count_(count) {}
    int numberOfItemsInSection(ui::CollectionView&, int) override { return count_; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& view,
                                                          const ui::IndexPath& path) override {
        return view.dequeueReusableCell("cell", path);
    }
    double heightForItem(const ui::IndexPath& path) override {
        return 120 + (path.item * 37) % 260;
    }

private:
    int count_;
};

void Preparation(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto source = std::make_shared<Heights>(count);
    auto layout = varnelo::PinterestLayout::make();
    layout->delegate = source;
    auto view = ui::CollectionView::make(graphics::Rect::make(0, 0, 390, 844), layout);
    view->setDataSource(source);
    view->numberOfItems(0);
    for (auto _ : state) {
        layout->prepare();
        benchmark::DoNotOptimize(layout->cache.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(Preparation)->Arg(30)->Arg(300)->Arg(3000);

// The anchor: the same frames and index paths, by the same arithmetic, into a reused vector of
// plain records, with the heights asked through the same delegate call.
struct BareAttributes {
    ui::IndexPath indexPath;
    graphics::Rect frame;
};

void BarePreparation(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::shared_ptr<varnelo::PinterestLayoutDelegate> source =
        std::make_shared<Heights>(count);
    constexpr int columns = 2;
    constexpr double padding = 4.5;
    const double columnWidth = 390.0 / columns;
    std::vector<BareAttributes> records;
    records.reserve(static_cast<size_t>(count));
    for (auto _ : state) {
        records.clear();
        double yOffsets[columns] = {0, 0};
        double contentHeight = 0;
        int column = 0;
        for (int item = 0; item < count; ++item) {
            const auto indexPath = ui::IndexPath::make(item, 0);
            const double height = 2 * padding + 0.5 * source->heightForItem(indexPath);
            const auto frame =
                graphics::Rect::make(column * columnWidth, yOffsets[column], columnWidth, height);
            records.push_back({indexPath, frame.insetBy(padding, padding)});
            contentHeight = std::max(contentHeight, frame.maxY());
            yOffsets[column] += height;
            column = column + 1 < columns ? column + 1 : 0;
        }
        benchmark::DoNotOptimize(records.data());
        benchmark::DoNotOptimize(contentHeight);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BarePreparation)->Arg(30)->Arg(300)->Arg(3000);

void GridScrollStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto grid = varnelo::PinterestCollectionView::make(graphics::Rect::make(0, 0, 390, 844),
                                                       varnelo::PinterestLayout::make());
    grid->setData(items(count), false);
    grid->layoutIfNeeded();
    dispatch::mainloop::drain();
    double offset = 0;
    for (auto _ : state) {
        // A finger's step: far enough that cells leave and enter the visible set.
        offset = offset > 20000 ? 0 : offset + 40;
        grid->setContentOffset({0, offset});
        grid->layoutIfNeeded();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GridScrollStep)->Arg(3000);

} // namespace

// The views belong to this thread as the main queue, on a clock nothing advances.
int main(int argc, char** argv) {
    dispatch::mainloop::bindToCurrentThread();
    dispatch::installManualClock();
    varnelo::registerBrowseNibs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
