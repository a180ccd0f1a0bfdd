// The counters both BDD benchmark programs print, so that their lines compare.
#pragma once

#include "bdd_workloads.h"

#include <benchmark/benchmark.h>

inline void report(benchmark::State& state, const workload_result& r)
{
    state.counters["solutions"] = r.solutions;
    state.counters["nodes"] = static_cast<double>(r.nodes);
    state.counters["bytes_per_node"] = r.nodes ? static_cast<double>(r.bytes) / static_cast<double>(r.nodes) : 0;
    state.counters["capped"] = r.capped;
}

// Each n-queens run may take this much memory before it stops.
constexpr std::size_t bench_memory_cap = std::size_t(1) << 30;
