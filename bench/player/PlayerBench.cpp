// The player's two costs that a grid of looping cells pays: getting a new item to its first
// frame, and making one picture at a cell's size. ffmpeg decoding one frame of the same file
// runs in the same process as the yardstick; each player figure carries its ratio to it.
#include "dispatch/MainLoop.h"
#include "media/Player.h"
#include "media/VideoOutput.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A grid cell of 200×112.5 points on a screen of scale 2.
constexpr int layerWidth = 400;
constexpr int layerHeight = 225;
constexpr double frameDuration = 1.0 / 25;

const std::filesystem::path& movie() {
    static const std::filesystem::path path = [] {
        auto folder = std::filesystem::temp_directory_path() / "varnelo-bench-player";
        std::filesystem::create_directories(folder);
        auto file = folder / "480p.mp4";
        const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i "
                                    "testsrc=size=854x480:rate=25 -t 4 -pix_fmt yuv420p '" +
                                    file.string() + "'";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("ffmpeg failed");
        return file;
    }();
    return path;
}

foundation::Url movieUrl() {
    return foundation::Url::fileUrl(movie());
}

// Mean seconds of ffmpeg decoding the first frame, set by the first benchmark.
double ffmpegSeconds = 0;

void setRatio(benchmark::State& state, double secondsPerIteration) {
    if (ffmpegSeconds > 0)
        state.counters["ratio_to_ffmpeg"] = secondsPerIteration / ffmpegSeconds;
}

void FfmpegFirstFrame(benchmark::State& state) {
    const std::string command =
        "ffmpeg -nostdin -v error -i '" + movie().string() + "' -frames:v 1 -f null -";
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("ffmpeg failed");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ffmpegSeconds = total / static_cast<double>(state.iterations());
}

void ReplaceCurrentItemToReadyForDisplay(benchmark::State& state) {
    auto player = media::Player::make();
    auto output = media::VideoOutput::make(player);
    const auto url = movieUrl();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        player->replaceCurrentItem(media::PlayerItem::make(url));
        if (!dispatch::mainloop::runUntil([&] { return output->isReadyForDisplay(); }, 10))
            state.SkipWithError("the item never became ready");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    setRatio(state, total / static_cast<double>(state.iterations()));
}

void OneFrameAtLayerSize(benchmark::State& state) {
    auto player = media::Player::make(media::PlayerItem::make(movieUrl()));
    auto output = media::VideoOutput::make(player);
    output->setPixelSize(layerWidth, layerHeight);
    if (!dispatch::mainloop::runUntil([&] { return output->isReadyForDisplay(); }, 10)) {
        state.SkipWithError("the item never became ready");
        return;
    }
    const double duration = player->currentItem()->duration();
    double time = 0;
    double total = 0;
    for (auto _ : state) {
        time += frameDuration;
        if (time + frameDuration > duration) {
            state.PauseTiming();
            time = 0;
            player->seek(time);
            (void)output->currentFrame();
            dispatch::mainloop::runUntil([&] { return output->currentFrame()->time == 0; }, 10);
            state.ResumeTiming();
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        player->seek(time);
        (void)output->currentFrame();
        if (!dispatch::mainloop::runUntil(
                [&] {
                    auto frame = output->currentFrame();
                    return frame && frame->time >= time - 1e-6;
                },
                10))
            state.SkipWithError("the frame never came");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    setRatio(state, total / static_cast<double>(state.iterations()));
}

double residentMegabytes() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// What a grid of 30 playing cells holds: each player with its first picture at the layer size.
void GridOfThirtyPlayersMemory(benchmark::State& state) {
    constexpr int cells = 30;
    for (auto _ : state) {
        const double before = residentMegabytes();
        std::vector<std::shared_ptr<media::VideoOutput>> outputs;
        for (int i = 0; i < cells; ++i) {
            auto output =
                media::VideoOutput::make(media::Player::make(media::PlayerItem::make(movieUrl())));
            output->setPixelSize(layerWidth, layerHeight);
            outputs.push_back(output);
        }
        const bool shown = dispatch::mainloop::runUntil(
            [&] {
                return std::all_of(outputs.begin(), outputs.end(),
                                   [](const auto& output) { return output->currentFrame(); });
            },
            30);
        if (!shown)
            state.SkipWithError("not every cell showed a picture");
        state.counters["MB_per_player"] = (residentMegabytes() - before) / cells;
    }
}

} // namespace

BENCHMARK(FfmpegFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(ReplaceCurrentItemToReadyForDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OneFrameAtLayerSize)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(GridOfThirtyPlayersMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
