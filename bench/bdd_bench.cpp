// Our BDD manager beside BuDDy on the same workloads.
#include "bdd_buddy.h"
#include "bdd_workloads.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr std::size_t memory_cap = std::size_t(1) << 30;

workload_result from_buddy(const buddy_result& b)
{
    return {b.solutions, b.nodes, b.bytes, b.capped != 0};
}

void report(benchmark::State& state, const workload_result& r)
{
    state.counters["solutions"] = r.solutions;
    state.counters["nodes"] = static_cast<double>(r.nodes);
    state.counters["bytes_per_node"] = r.nodes ? static_cast<double>(r.bytes) / static_cast<double>(r.nodes) : 0;
    state.counters["capped"] = r.capped;
}

void queens_ours(benchmark::State& state)
{
    workload_result r;
    for (auto _ : state)
        r = ours::queens(static_cast<int>(state.range(0)), memory_cap);
    report(state, r);
}

void queens_buddy(benchmark::State& state)
{
    workload_result r;
    for (auto _ : state)
        r = from_buddy(buddy_queens(static_cast<int>(state.range(0)), memory_cap));
    report(state, r);
}

void adders_ours(benchmark::State& state)
{
    workload_result r;
    for (auto _ : state)
        r = ours::adders(64);
    report(state, r);
}

void adders_buddy(benchmark::State& state)
{
    workload_result r;
    for (auto _ : state)
        r = from_buddy(buddy_adders(64));
    report(state, r);
}

void eval_ours(benchmark::State& state)
{
    const int variables = 40;
    ours::eval_setup* s = ours::eval_prepare(variables, 5000);
    const auto vectors = eval_vectors(variables, 100000, 23);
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

BENCHMARK(queens_ours)->DenseRange(6, 12)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(queens_buddy)->DenseRange(6, 12)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(adders_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(adders_buddy)->Unit(benchmark::kMillisecond);
BENCHMARK(eval_ours)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
