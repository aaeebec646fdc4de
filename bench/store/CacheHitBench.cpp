// A media-cache hit: naming the file and finding it present, answered on the calling thread.
#include "Varnelo/media/CacheManager.h"
#include "foundation/FileIO.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

namespace {

// The file is written once, before timing, at the path the cache names for this key and address,
// so each timed lookup can find it.
void CacheHit(benchmark::State& state) {
    const std::string address = "https://media.example/v1/abcdef/200w.mp4";
    auto& cache = varnelo::CacheManager::shared();
    const auto file = cache.fileUrl("abcdef", address);
    if (!file || !foundation::writeAtomically(file->path(), "cached bytes")) {
        state.SkipWithError("could not place the cached file");
        return;
    }
    for (auto _ : state) {
        bool hit = false;
        // hit is captured by reference and read as soon as loadFile returns. A callback that comes
        // later, or a failed result, leaves it false and ends the run with an error.
        cache.loadFile("abcdef", address, [&](varnelo::Result<foundation::Url> result) {
            hit = result.isSuccess();
        });
        if (!hit) state.SkipWithError("the lookup was not a hit");
        benchmark::DoNotOptimize(hit);
    }
}

} // namespace

BENCHMARK(CacheHit);
