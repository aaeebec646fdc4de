// Frames a second for a phone screen of image cells and of playing video cells, drawn as the
// desktop window draws it, beside bare Cairo composing the same pictures.
#include "../BenchMovie.h"
#include "dispatch/MainLoop.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/PlayerLayer.h"
#include "render/Renderer.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/View.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cmath>
#include <filesystem>
#include <stdexcept>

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

void reportFrames(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations());
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

graphics::Rect cellFrame(int index) {
    const double side = (screenWidth - 24) / 2;
    return graphics::Rect::make(8 + (index % 2) * (side + 8), 8 + (index / 2) * (side * 0.75 + 8),
                                side, side * 0.75);
}

// Two columns of rounded, clipped cells with an aspect-filled picture and a title each.
struct GridScreen {
    std::shared_ptr<ui::View> root =
        ui::View::make(graphics::Rect::make(0, 0, screenWidth, screenHeight));
    std::vector<std::shared_ptr<ui::ImageView>> images;

    GridScreen() {
        root->setBackgroundColor(graphics::Color::white());
        for (int index = 0; index < cellCount; ++index) {
            auto cell = ui::View::make(cellFrame(index));
            const double side = cell->bounds().width();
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
    reportFrames(state);
    state.counters["cached_images"] = static_cast<double>(renderer.images().size());
}

// A 480p rendition, as the grid plays them: wider than a cell, so aspect fill cuts its sides.
const std::filesystem::path& movie() {
    return bench::movie480p("render");
}

// The grid's cells with a paused player each, which the benchmark steps a frame at a time.
struct VideoGridScreen {
    std::shared_ptr<ui::View> root =
        ui::View::make(graphics::Rect::make(0, 0, screenWidth, screenHeight));
    std::vector<std::shared_ptr<media::Player>> players;
    std::vector<std::shared_ptr<media::PlayerLayer>> layers;

    VideoGridScreen() {
        root->setBackgroundColor(graphics::Color::white());
        for (int index = 0; index < cellCount; ++index) {
            auto cell = ui::View::make(cellFrame(index));
            cell->layer()->setCornerRadius(10);
            cell->setClipsToBounds(true);
            auto player =
                media::Player::make(media::PlayerItem::make(foundation::Url::fileUrl(movie())));
            auto layer = media::PlayerLayer::make(player);
            layer->setVideoGravity(media::VideoGravity::resizeAspectFill);
            layer->setFrame(cell->bounds());
            cell->layer()->addSublayer(layer);
            auto title = ui::Label::make(graphics::Rect::make(8, cell->bounds().height() - 28,
                                                              cell->bounds().width() - 16, 20));
            title->setText("Cell " + std::to_string(index));
            title->textColor = graphics::Color::white();
            cell->addSubview(title);
            root->addSubview(cell);
            players.push_back(player);
            layers.push_back(layer);
        }
        const bool ready = dispatch::mainloop::runUntil(
            [&] {
                return std::all_of(layers.begin(), layers.end(),
                                   [](const auto& layer) { return layer->isReadyForDisplay(); });
            },
            20);
        if (!ready)
            throw std::runtime_error("the players never became ready");
    }

    // Every player at the frame shown at `time`, decoded at its layer's size. The layers only
    // ask for it: whatever the layer or the renderer does to the new picture is left to the
    // timed draw.
    void show(double time) {
        for (const auto& player : players)
            player->seek(time);
        for (const auto& layer : layers)
            (void)layer->currentPicture();
        const bool shown = dispatch::mainloop::runUntil(
            [&] {
                for (const auto& player : players) {
                    const auto& frame = player->currentItem()->frame();
                    if (!frame || std::abs(frame->time - time) > 0.03)
                        return false;
                }
                return true;
            },
            20);
        if (!shown)
            throw std::runtime_error("the players never showed their frames");
    }
};

void BM_StillCells(benchmark::State& state) {
    drawFrames(state, false);
}
// Image views given a new picture each frame, converted when first drawn.
void BM_NewImageCells(benchmark::State& state) {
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

// Players stepping through a movie, each frame new in every cell. Decoding and scaling run on
// the items' queues and are not timed: the figure is the main thread's drawing.
void BM_PlayingCells(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0));
    ui::Screen::main().setScale(scale);
    VideoGridScreen screen;
    render::Renderer renderer;
    render::Canvas canvas(static_cast<int>(screenWidth * scale),
                          static_cast<int>(screenHeight * scale));
    constexpr double frameDuration = 1.0 / 25;
    long frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Mid-frame times, so every step lands on the next picture; 90 of the 100 frames.
        screen.show((static_cast<double>(frame % 90) + 0.5) * frameDuration);
        state.ResumeTiming();
        renderer.draw(*screen.root, canvas, scale);
        ++frame;
    }
    reportFrames(state);
}

// The anchor for the playing cells: Cairo alone composing twelve pictures already in its own
// format, of the size a cell's picture has, clipped to the rounded cells, on a white screen.
void BM_BareCairoCells(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0));
    const auto cell = cellFrame(0);
    const int pictureWidth = static_cast<int>(std::lround(cell.width() * scale));
    const int pictureHeight = static_cast<int>(std::lround(cell.height() * scale));
    std::vector<cairo_surface_t*> pictures;
    for (int index = 0; index < cellCount; ++index) {
        cairo_surface_t* picture =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pictureWidth, pictureHeight);
        cairo_t* painter = cairo_create(picture);
        cairo_set_source_rgb(painter, index / 12.0, 0.5, 0.8);
        cairo_paint(painter);
        cairo_destroy(painter);
        pictures.push_back(picture);
    }
    cairo_surface_t* target =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(screenWidth * scale),
                                   static_cast<int>(screenHeight * scale));
    for (auto _ : state) {
        cairo_t* cairo = cairo_create(target);
        cairo_scale(cairo, scale, scale);
        cairo_set_source_rgb(cairo, 1, 1, 1);
        cairo_paint(cairo);
        for (int index = 0; index < cellCount; ++index) {
            const auto frame = cellFrame(index);
            cairo_save(cairo);
            cairo_new_sub_path(cairo);
            cairo_arc(cairo, frame.maxX() - 10, frame.minY() + 10, 10, -M_PI / 2, 0);
            cairo_arc(cairo, frame.maxX() - 10, frame.maxY() - 10, 10, 0, M_PI / 2);
            cairo_arc(cairo, frame.minX() + 10, frame.maxY() - 10, 10, M_PI / 2, M_PI);
            cairo_arc(cairo, frame.minX() + 10, frame.minY() + 10, 10, M_PI, 3 * M_PI / 2);
            cairo_close_path(cairo);
            cairo_clip(cairo);
            cairo_translate(cairo, frame.minX(), frame.minY());
            cairo_scale(cairo, frame.width() / pictureWidth, frame.height() / pictureHeight);
            cairo_set_source_surface(cairo, pictures[index], 0, 0);
            cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_GOOD);
            cairo_paint(cairo);
            cairo_restore(cairo);
        }
        cairo_destroy(cairo);
        cairo_surface_flush(target);
    }
    cairo_surface_destroy(target);
    for (cairo_surface_t* picture : pictures)
        cairo_surface_destroy(picture);
    reportFrames(state);
}

BENCHMARK(BM_StillCells)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NewImageCells)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlayingCells)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CoveredGrid_ours)->Name("BM_CoveredGrid/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoveredGrid_bare)->Name("BM_CoveredGrid/bare")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareCairoCells)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
