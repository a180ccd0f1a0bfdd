// Reading generated chart files of 100 to 10,000 steps (tools/gen-chart), as
// the simulator does at start-up (trace log included).
#include "chart_generator.h"
#include "parse_gt.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// emplace inserts only on the first call for a size, so each file is generated once per process.
// std::map keeps references valid across later inserts, so the returned reference stays good.
const std::string& file_for(int steps)
{
    static std::map<int, std::string> files;
    auto [it, fresh] = files.emplace(steps, "");
    if (fresh) {
        it->second = (std::filesystem::temp_directory_path() / ("tq5_gt_bench_" + std::to_string(steps) + ".gt")).string();
        std::ofstream(it->second) << generate_chart(steps, 1).gt;
    }
    return it->second;
}

// Returns an empty string for a missing or empty file.
std::string last_line(const std::string& path)
{
    std::ifstream in(path);
    std::string line, last;
    while (std::getline(in, line))
        last = line;
    return last;
}

void read(benchmark::State& state)
{
    const std::string& path = file_for(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::unique_ptr<tpen_fichier> chart = parse_gt_chart(path);
        // A file of n steps must read back as exactly n steps. The return ends the benchmark at
        // the first failure instead of looping on after SkipWithError.
        if (!chart || chart->nbr_etapes() != state.range(0)) {
            state.SkipWithError("the generated chart did not read");
            return;
        }
    }
    // The trace log sits next to the chart as path + ".log"; it is checked once after the loop,
    // requiring its final line to be the one written when a reading completes.
    if (last_line(path + ".log") != "1 --> grafcet cree")
        state.SkipWithError("the trace log is incomplete");
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.counters["log_MB"] = static_cast<double>(std::filesystem::file_size(path + ".log")) / 1e6;
}

}

// UseRealTime reports wall-clock time, so time spent writing the trace log counts as well.
BENCHMARK(read)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
