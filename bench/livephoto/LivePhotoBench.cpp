// The Live Photo movie against ffmpeg doing the same decode and H.264 encode: converting a
// 3-second 480p clip with our reader, writer and box writer, and `ffmpeg -c:v libx264` with
// the same preset and quality writing a QuickTime movie. The ratio of the two times, for each
// source, is the figure that matters. The odd-size source is 4:4:4 and one pixel too wide and
// too high for H.264, so both sides also convert its pixels and drop its last column and row.
//
// Then the process's resident memory after 1, 2, 10 and 100 whole conversions in a row (the
// still, the movie and the Live Photo made of them): what a conversion leaves behind shows as
// growth from 10 to 100. Each repetition carries on from the last, so with
// --benchmark_repetitions "after N" means N more. mimalloc hands pages the encoder freed back to
// the system lazily: MIMALLOC_RESET_DELAY=0 makes the figure follow what is in use.

#include "../ResidentMemory.h"
#include "Varnelo/media/LivePhoto.h"
#include "dispatch/MainLoop.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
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

// Runs one conversion as the options sheet does (no still of its own) and waits for its
// completion on the main queue; true when it made a Live Photo. Its files are removed, so a
// hundred conversions take no more disk than one.
bool convertToLivePhoto(const foundation::Url& source) {
    // Shared with the completion, which a conversion past the limit would still run.
    auto made = std::make_shared<std::optional<bool>>();
    varnelo::LivePhoto::generate(
        std::nullopt, source, nullptr,
        [made](std::shared_ptr<const photos::LivePhoto> livePhoto,
               std::optional<varnelo::LivePhotoResources>) { *made = livePhoto != nullptr; });
    constexpr double conversionLimitSeconds = 60;
    dispatch::mainloop::runUntil([&] { return made->has_value(); }, conversionLimitSeconds);
    if (const auto folder = varnelo::LivePhoto::shared().cacheDirectory()) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder->path(), ignored))
            std::filesystem::remove(entry.path(), ignored);
    }
    return made->value_or(false);
}

void BM_LivePhotoMemory(benchmark::State& state) {
    // The working folder lies in this program's own sandbox.
    const auto home = folder() / "home";
    setenv("VARNELO_HOME", home.c_str(), 1);
    const auto source = foundation::Url::fileUrl(clip(evenClip));
    constexpr std::array reported{1, 2, 10, 100};
    for (auto _ : state) {
        for (int conversion = 1; conversion <= reported.back(); ++conversion) {
            if (!convertToLivePhoto(source)) {
                state.SkipWithError("a conversion made no Live Photo");
                break;
            }
            if (std::find(reported.begin(), reported.end(), conversion) != reported.end())
                state.counters["rss_after_" + std::to_string(conversion)] =
                    bench::residentMegabytes();
        }
    }
}
BENCHMARK(BM_LivePhotoMemory)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace
