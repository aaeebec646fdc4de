// Frames a second and memory while a two-column grid of picture cells scrolls, drawn as the
// desktop window draws it: cells are reused, each item brings a new picture.
#include "render/Renderer.h"
#include "ui/CollectionView.h"
#include "ui/CollectionViewCell.h"
#include "ui/CollectionViewDataSource.h"
#include "ui/FlowLayout.h"
#include "ui/ImageView.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Sizes in points; the canvas is these times scale in pixels, so 780 by 1688 at scale 2.
constexpr double screenWidth = 390;
constexpr double screenHeight = 844;
constexpr double scale = 2;
// Frames drawn while the grid moves one screen.
constexpr int framesPerPage = 20;

// Reads the second field of /proc/self/statm, the resident page count, and multiplies it by the
// page size: 25,000 pages of 4096 bytes give 102.4 MB. The first field is read only to skip it. If
// the file can't be read, both stay 0 and the result is 0.
double residentMegabytes() {
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// On Linux ru_maxrss is in kilobytes, so dividing by 1e3 gives megabytes. It is the process's
// high-water mark, so it never falls from one call to the next.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1e3;
}

// Supplies a fixed item count and fills each dequeued cell with a freshly made picture, so every
// item shown brings an image object the renderer has not drawn before.
class PictureSource : public ui::CollectionViewDataSource {
public:
    // Enough for 170 screens; the layout's cost grows with the count, so no more than that.
    int numberOfItemsInSection(ui::CollectionView&, int) override { return 2'000; }

    // Only a cell without the tagged view gets one built, along with clipping and rounded corners,
    // so that setup runs once per cell object. The frame and the picture are set on every call,
    // whether the cell is new or reused.
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& view,
                                                          const ui::IndexPath& indexPath) override {
        auto cell = view.dequeueReusableCell("Picture", indexPath);
        auto content = cell->contentView();
        // The cast yields null when there is no tag-1 view and also when that view is not an
        // ImageView; in both cases a new image view is added.
        auto picture = std::dynamic_pointer_cast<ui::ImageView>(content->viewWithTag(1));
        if (!picture) {
            picture = ui::ImageView::make(content->bounds());
            picture->tag = 1;
            picture->contentMode = ui::ContentMode::scaleAspectFill;
            content->addSubview(picture);
            cell->setClipsToBounds(true);
            cell->layer()->setCornerRadius(10);
        }
        picture->setFrame(content->bounds());
        picture->setImage(makePicture(indexPath.item));
        return cell;
    }

private:
    // Each call allocates a new 360x272 RGBA buffer of 391,680 bytes. Every byte is 255 except the
    // first channel, which is item * 37 truncated to a byte: item 7 gives 259, stored as 3.
    static std::shared_ptr<const graphics::Image> makePicture(int item) {
        const int width = 360;
        const int height = 272;
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 255);
        for (size_t index = 0; index < rgba.size(); index += 4)
            rgba[index] = static_cast<uint8_t>(item * 37);
        return graphics::Image::make(width, height, std::move(rgba));
    }
};

// Holds the data source here as well as handing it to the view, and builds the laid-out view in
// its constructor.
struct Grid {
    std::shared_ptr<PictureSource> source = std::make_shared<PictureSource>();
    std::shared_ptr<ui::CollectionView> view;

    Grid() {
        auto layout = ui::FlowLayout::make();
        // Three 183-point items plus two 8-point gaps need 565 points, more than the 390-point
        // width, so at most two fit in a row. Rows are 137 + 8 = 145 points apart.
        layout->itemSize = {183, 137};
        layout->minimumInteritemSpacing = 8;
        layout->minimumLineSpacing = 8;
        view =
            ui::CollectionView::make(graphics::Rect::make(0, 0, screenWidth, screenHeight), layout);
        view->setBackgroundColor(graphics::Color::white());
        view->registerClass<ui::CollectionViewCell>("Picture");
        view->setDataSource(source);
        // Lays out once at construction, so the first frame starts from a built grid.
        view->layoutIfNeeded();
    }

    // Moves the offset down by 844 / 20 = 42.2 points, lays out so that cells coming into view are
    // dequeued and filled, then draws the whole view at the given scale.
    void scrollOneFrame(render::Renderer& renderer, render::Canvas& canvas) {
        auto offset = view->contentOffset();
        offset.y += screenHeight / framesPerPage;
        view->setContentOffset(offset);
        view->layoutIfNeeded();
        renderer.draw(*view, canvas, scale);
    }
};

// The grid, renderer and canvas live across all iterations, so each iteration is one frame.
// kIsRate divides the iteration count by the elapsed time, which gives frames per second.
void BM_ScrollingGrid(benchmark::State& state) {
    Grid grid;
    render::Renderer renderer;
    render::Canvas canvas(static_cast<int>(screenWidth * scale),
                          static_cast<int>(screenHeight * scale));
    for (auto _ : state)
        grid.scrollOneFrame(renderer, canvas);
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Memory after 2 screens against after 100: what scrolled away must be let go.
void BM_ScrollingMemory(benchmark::State& state) {
    // A fresh grid, renderer and canvas, so the readings start from an empty renderer cache; with
    // Iterations(1) the body runs once.
    for (auto _ : state) {
        Grid grid;
        render::Renderer renderer;
        render::Canvas canvas(static_cast<int>(screenWidth * scale),
                              static_cast<int>(screenHeight * scale));
        // 2 * 20 = 40 frames, two screens, before the first reading.
        for (int frame = 0; frame < 2 * framesPerPage; ++frame)
            grid.scrollOneFrame(renderer, canvas);
        const double early = residentMegabytes();
        // Continues from frame 40 to frame 1999, another 98 screens, so the second reading comes
        // after 100 screens in all.
        for (int frame = 2 * framesPerPage; frame < 100 * framesPerPage; ++frame)
            grid.scrollOneFrame(renderer, canvas);
        const double late = residentMegabytes();
        state.counters["rss_2_pages_MB"] = early;
        state.counters["rss_100_pages_MB"] = late;
        // A ratio near 1 means memory stayed flat. Each new picture is about 0.39 MB, so keeping
        // them would show as growth.
        state.counters["ratio"] = late / early;
        state.counters["peak_MB"] = peakMegabytes();
        // How many images the renderer still holds after 100 screens.
        state.counters["cached_images"] = static_cast<double>(renderer.images().size());
    }
}

BENCHMARK(BM_ScrollingGrid)->Unit(benchmark::kMillisecond)->UseRealTime();
// One iteration, since a single pass already draws 2000 frames.
BENCHMARK(BM_ScrollingMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
