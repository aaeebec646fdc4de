// The Live Photo movie against ffmpeg doing the same decode and H.264 encode: converting a
// 3-second 480p clip with our reader, writer and box writer, and `ffmpeg -c:v libx264` with
// the same preset and quality writing a QuickTime movie. The ratio of the two times, for each
// source, is the figure that matters. The odd-size source is 4:4:4 and one pixel too wide and
// too high for H.264, so both sides also convert its pixels and drop its last column and row.

#include "Varnelo/media/LivePhoto.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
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

struct Source {
    const char* name;
    // ffmpeg's arguments that make the 3-second clip from a 30-frames-per-second test pattern.
    const char* making;
    // What ffmpeg needs besides the encoder's options to write what our writer writes.
    const char* ffmpegConversion;
};

const Source evenClip{"clip.mp4", "-i testsrc2=size=854x480:rate=30:duration=3 -pix_fmt yuv420p",
                      ""};
// testsrc2 rounds its size down to even, so the odd size comes from scaling.
const Source oddClip{"odd-clip.mp4",
                     "-i testsrc2=size=854x480:rate=30:duration=3 -vf format=yuv444p,scale=853:481 "
                     "-c:v libx264",
                     "-vf 'crop=trunc(iw/2)*2:trunc(ih/2)*2' -pix_fmt yuv420p "};

// Made afresh once per source and program (benchmarks run one at a time).
std::filesystem::path clip(const Source& source) {
    static std::map<std::string, std::filesystem::path> made;
    if (const auto found = made.find(source.name); found != made.end())
        return found->second;
    const auto path = folder() / source.name;
    run(std::string("ffmpeg -nostdin -v error -y -f lavfi ") + source.making + " '" +
        path.string() + "'");
    return made[source.name] = path;
}

void BM_LivePhotoMovie(benchmark::State& state, const Source& clipSource) {
    const auto source = foundation::Url::fileUrl(clip(clipSource));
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
BENCHMARK_CAPTURE(BM_LivePhotoMovie, even, evenClip)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);
BENCHMARK_CAPTURE(BM_LivePhotoMovie, odd, oddClip)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

void BM_FfmpegCommand(benchmark::State& state, const Source& clipSource) {
    const auto source = clip(clipSource);
    const auto destination = folder() / "ffmpeg.mov";
    for (auto _ : state)
        run("ffmpeg -nostdin -v error -y -i '" + source.string() + "' " +
            clipSource.ffmpegConversion + "-c:v libx264 -preset veryfast -crf 18 -f mov '" +
            destination.string() + "'");
}
BENCHMARK_CAPTURE(BM_FfmpegCommand, even, evenClip)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);
BENCHMARK_CAPTURE(BM_FfmpegCommand, odd, oddClip)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

} // namespace

BENCHMARK_MAIN();
