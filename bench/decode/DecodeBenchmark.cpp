// Decoding a page into records against a bare simdjson parse of the same bytes: the records'
// walk should keep at least half of the parser's throughput.
#include "Varnelo/service/GifContent.h"
#include "Varnelo/service/JsonCoding.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <simdjson.h>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// A compact page of `count` items, made from the fixture's items with fresh ids.
std::string makePage(int count) {
    std::ifstream file(VARNELO_FIXTURES "/service/trending-page.json");
    std::stringstream text;
    text << file.rdbuf();
    const auto fixture = nlohmann::ordered_json::parse(text.str());
    auto page = fixture;
    page["data"] = nlohmann::ordered_json::array();
    for (int index = 0; index < count; ++index) {
        auto item = fixture["data"][index % fixture["data"].size()];
        item["id"] = item["id"].get<std::string>() + std::to_string(index);
        page["data"].push_back(std::move(item));
    }
    page["pagination"]["count"] = count;
    return page.dump();
}

const std::string& page(int count) {
    static const std::string thirty = makePage(30);
    static const std::string eightyFive = makePage(85);
    return count == 30 ? thirty : eightyFive;
}

// Arguments: the page's items, and whether the timed part also frees the records. The bare
// parse frees nothing, so the decode is compared without freeing; with it, the whole round trip.
void decodePage(benchmark::State& state) {
    const std::string& bytes = page(static_cast<int>(state.range(0)));
    const bool freeTimed = state.range(1) != 0;
    for (auto _ : state) {
        auto decoded = varnelo::decodeJson<varnelo::GifContent>(bytes);
        if (!decoded.hasValue())
            throw std::runtime_error(decoded.error().description);
        benchmark::DoNotOptimize(decoded);
        if (!freeTimed) {
            state.PauseTiming();
            { const auto dropped = std::move(decoded); }
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void parsePage(benchmark::State& state) {
    const std::string& bytes = page(static_cast<int>(state.range(0)));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(bytes.data(), bytes.size()).get(root))
            throw std::runtime_error("parse failed");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

} // namespace

BENCHMARK(parsePage)->Name("BareParse")->ArgName("items")->Arg(30)->Arg(85);
BENCHMARK(decodePage)
    ->Name("DecodePage")
    ->ArgNames({"items", "freed"})
    ->ArgsProduct({{30, 85}, {0, 1}});

BENCHMARK_MAIN();
