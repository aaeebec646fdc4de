// The main of a benchmark whose views or players belong to the main queue: the thread that runs
// the benchmarks is bound as the main thread first.
#include "dispatch/MainLoop.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    dispatch::mainloop::bindToCurrentThread();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
