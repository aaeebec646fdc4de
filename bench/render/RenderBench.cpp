// Frames a second for a phone screen of image cells, drawn as the desktop window draws it.
#include "render/Renderer.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

namespace {

constexpr int cellCount = 12;
constexpr double screenWidth = 390;
constexpr double screenHeight = 844;

// A picture the size of a grid cell's video frame at the screen's scale, in one shade.
std::shared_ptr<const graphics::Image> picture(int shade, int side) {
    std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
    for (size_t index = 0; index < rgba.size(); index += 4) {
        rgba[index] = static_cast<uint8_t>(shade * 20);
        rgba[index + 1] = static_cast<uint8_t>(index / 4 % 256);
        rgba[index + 2] = 200;
        rgba[index + 3] = 255;
    }
    return graphics::Image::make(side, side, std::move(rgba));
}

// Two columns of rounded, clipped cells with an aspect-filled picture and a title each.
struct GridScreen {
    std::shared_ptr<ui::View> root =
        ui::View::make(graphics::Rect::make(0, 0, screenWidth, screenHeight));
    std::vector<std::shared_ptr<ui::ImageView>> images;

    GridScreen() {
        root->setBackgroundColor(graphics::Color::white());
        const double side = (screenWidth - 24) / 2;
        for (int index = 0; index < cellCount; ++index) {
            auto cell = ui::View::make(graphics::Rect::make(8 + (index % 2) * (side + 8),
                                                            8 + (index / 2) * (side * 0.75 + 8),
                                                            side, side * 0.75));
            cell->layer()->setCornerRadius(10);
            cell->setClipsToBounds(true);
            auto image = ui::ImageView::make(cell->bounds());
            image->contentMode = ui::ContentMode::scaleAspectFill;
            cell->addSubview(image);
            auto title = ui::Label::make(graphics::Rect::make(8, side * 0.75 - 28, side - 16, 20));
            title->setText("Cell " + std::to_string(index));
            title->textColor = graphics::Color::white();
            cell->addSubview(title);
            root->addSubview(cell);
            images.push_back(image);
        }
    }
};

void drawFrames(benchmark::State& state, bool newPictureEachFrame) {
    const double scale = static_cast<double>(state.range(0));
    const int pictureSide = static_cast<int>(180 * scale);
    GridScreen screen;
    std::vector<std::shared_ptr<const graphics::Image>> pictures;
    for (int index = 0; index < 2 * cellCount; ++index)
        pictures.push_back(picture(index, pictureSide));
    for (int index = 0; index < cellCount; ++index)
        screen.images[index]->setImage(pictures[index]);
    render::Renderer renderer;
    render::Canvas canvas(static_cast<int>(screenWidth * scale),
                          static_cast<int>(screenHeight * scale));
    long frame = 0;
    for (auto _ : state) {
        if (newPictureEachFrame) {
            // Video frames arrive as new images, each converted when first drawn; making them
            // is the decoder's cost, not the renderer's.
            state.PauseTiming();
            for (int index = 0; index < cellCount; ++index) {
                const int next = index + static_cast<int>(frame % 2) * cellCount;
                screen.images[index]->setImage(
                    graphics::Image::make(pictureSide, pictureSide, pictures[next]->rgba()));
            }
            state.ResumeTiming();
        }
        renderer.draw(*screen.root, canvas, scale);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cached_images"] = static_cast<double>(renderer.images().size());
}

void BM_StillCells(benchmark::State& state) {
    drawFrames(state, false);
}
void BM_PlayingCells(benchmark::State& state) {
    drawFrames(state, true);
}

// The grid beneath an opaque screen over all of the window, as the detail screen shows over it;
// the anchor paints the top screen alone, the least such a frame can cost.
void BM_CoveredGrid_ours(benchmark::State& state) {
    GridScreen screen;
    for (int index = 0; index < cellCount; ++index)
        screen.images[index]->setImage(picture(index, 360));
    auto cover = ui::View::make(screen.root->bounds());
    cover->setBackgroundColor(graphics::Color::black());
    screen.root->addSubview(cover);
    render::Renderer renderer;
    render::Canvas canvas(static_cast<int>(screenWidth * 2), static_cast<int>(screenHeight * 2));
    for (auto _ : state)
        renderer.draw(*screen.root, canvas, 2);
    state.counters["cached_images"] = static_cast<double>(renderer.images().size());
}

void BM_CoveredGrid_bare(benchmark::State& state) {
    render::Canvas canvas(static_cast<int>(screenWidth * 2), static_cast<int>(screenHeight * 2));
    for (auto _ : state) {
        canvas.clear(graphics::Color::black());
        cairo_t* cairo = cairo_create(canvas.surface());
        cairo_scale(cairo, 2, 2);
        cairo_rectangle(cairo, 0, 0, screenWidth, screenHeight);
        cairo_set_source_rgb(cairo, 0, 0, 0);
        cairo_fill(cairo);
        cairo_destroy(cairo);
    }
}

BENCHMARK(BM_StillCells)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlayingCells)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CoveredGrid_ours)->Name("BM_CoveredGrid/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoveredGrid_bare)->Name("BM_CoveredGrid/bare")->Unit(benchmark::kMillisecond);

} // namespace
