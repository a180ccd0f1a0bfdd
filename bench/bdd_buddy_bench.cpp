// BuDDy's side of the BDD benchmark, in a program of its own: BuDDy's library
// defines a class named bdd, like our engine, and one program cannot hold both
// (the destructor of one replaces the other's).
#include "bdd_buddy.h"
#include "bdd_report.h"

namespace {

workload_result from_buddy(const buddy_result& b)
{
    return {b.solutions, b.nodes, b.bytes, b.capped != 0};
}

void queens_buddy(benchmark::State& state)
{
    workload_result r;
    for (auto _ : state)
        r = from_buddy(buddy_queens(static_cast<int>(state.range(0)), bench_memory_cap));
    report(state, r);
}

void adders_buddy(benchmark::State& state)
{
    workload_result r;
    for (auto _ : state)
        r = from_buddy(buddy_adders(64));
    report(state, r);
}

}

BENCHMARK(queens_buddy)->DenseRange(6, 12)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(adders_buddy)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
