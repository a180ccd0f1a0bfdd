// Our BDD manager on the workloads that bdd_buddy_bench runs on BuDDy.
#include "bdd_report.h"

#include <random>

namespace {

void queens_ours(benchmark::State& state)
{
    workload_result r;
    for (auto _ : state)
        r = ours::queens(static_cast<int>(state.range(0)), bench_memory_cap);
    report(state, r);
}

void adders_ours(benchmark::State& state)
{
    workload_result r;
    for (auto _ : state)
        r = ours::adders(64);
    report(state, r);
}

void eval_ours(benchmark::State& state)
{
    const int variables = 40;
    // The raw setup returned here stays owned by this function until eval_release below.
    ours::eval_setup* s = ours::eval_prepare(variables, 5000);
    const auto vectors = eval_vectors(variables, 100000, 23);
    // Visits are counted once, outside the timed loop; visits_per_s multiplies that count by the
    // iterations, taking every run to repeat the same walks.
    const long visits = ours::eval_visits(s, vectors);
    long sum = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sum += ours::eval_run(s, vectors));
    state.counters["bdd_nodes"] = static_cast<double>(ours::eval_nodes(s));
    state.counters["visits"] = static_cast<double>(visits);
    state.counters["visits_per_s"] =
        benchmark::Counter(static_cast<double>(visits) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    ours::eval_release(s);
}

}

// Each entry is 0 or 1, then rng() % 4 picks 0 to 3 entries to set to 2, unknown; the same entry
// can be drawn twice, so fewer may end up unknown.
std::vector<std::vector<int>> eval_vectors(int variables, int count, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<std::vector<int>> vectors(static_cast<std::size_t>(count));
    for (std::vector<int>& v : vectors) {
        v.resize(static_cast<std::size_t>(variables));
        for (int& x : v)
            x = static_cast<int>(rng() % 2);
        for (unsigned k = rng() % 4; k > 0; --k)
            v[rng() % static_cast<unsigned>(variables)] = 2;
    }
    return vectors;
}

// Board sizes 6 to 12, each timed over a single iteration.
BENCHMARK(queens_ours)->DenseRange(6, 12)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(adders_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(eval_ours)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
