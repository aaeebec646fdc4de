// The Live Photo movie against ffmpeg doing the same decode and H.264 encode: converting a
// 3-second 480p clip with our reader, writer and box writer, and `ffmpeg -c:v libx264` with
// the same preset and quality writing a QuickTime movie. The ratio of the two times is the
// figure that matters.

#include "Varnelo/media/LivePhoto.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <string>

namespace {

const std::filesystem::path& folder() {
    static const std::filesystem::path path = [] {
        auto made = std::filesystem::temp_directory_path() / "varnelo-livephoto-bench";
        std::filesystem::create_directories(made);
        return made;
    }();
    return path;
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

const std::filesystem::path& clip() {
    static const std::filesystem::path path = [] {
        auto made = folder() / "clip.mp4";
        run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=854x480:rate=30:duration=3 "
            "-pix_fmt yuv420p '" +
            made.string() + "'");
        return made;
    }();
    return path;
}

void BM_LivePhotoMovie(benchmark::State& state) {
    const auto source = foundation::Url::fileUrl(clip());
    const auto destination = foundation::Url::fileUrl(folder() / "paired.mov");
    for (auto _ : state) {
        std::promise<bool> done;
        varnelo::LivePhoto::shared().writePairedVideo(
            "00000000-0000-4000-8000-000000000000", source, destination, nullptr,
            [&](std::optional<foundation::Url> movie) { done.set_value(movie.has_value()); });
        if (!done.get_future().get())
            state.SkipWithError("no movie");
    }
}
BENCHMARK(BM_LivePhotoMovie)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_FfmpegCommand(benchmark::State& state) {
    const auto source = clip();
    const auto destination = folder() / "ffmpeg.mov";
    for (auto _ : state)
        run("ffmpeg -nostdin -v error -y -i '" + source.string() +
            "' -c:v libx264 -preset veryfast -crf 18 -f mov '" + destination.string() + "'");
}
BENCHMARK(BM_FfmpegCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

} // namespace

BENCHMARK_MAIN();
