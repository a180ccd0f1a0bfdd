// Reading and running the automata of generated charts (tools/gen-chart) of
// 100 to 10,000 steps, beside the BLIF readers of Berkeley ABC and Yosys on
// the same files.
#include "chart_generator.h"
#include "read_blif.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace {

const std::string& file_for(int steps)
{
    static std::map<int, std::string> files;
    std::string& path = files[steps];
    if (path.empty()) {
        path = (std::filesystem::temp_directory_path() / ("tq5_bench_" + std::to_string(steps) + ".blif")).string();
        std::ofstream(path) << generate_chart(steps, 1).blif;
    }
    return path;
}

// One reading as start-up does it, the trace written to nowhere.
std::unique_ptr<b_automaton> reading(const std::string& path)
{
    std::ofstream log("/dev/null");
    return read_blif(path, log).automaton;
}

// Standard error carries the engine's diagnostics; the figures are taken without them.
struct quiet_stderr {
    int saved = dup(2);
    quiet_stderr() { std::freopen("/dev/null", "w", stderr); }
    ~quiet_stderr()
    {
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
    }
};

void read(benchmark::State& state)
{
    const std::string& path = file_for(static_cast<int>(state.range(0)));
    quiet_stderr q;
    for (auto _ : state) {
        if (!reading(path))
            state.SkipWithError("the generated file did not parse");
    }
}

void sort(benchmark::State& state)
{
    quiet_stderr q;
    const std::unique_ptr<b_automaton> a = reading(file_for(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(a->sort());
}

// Nodes a reaction visits: with no unknown entry, one path per equation.
long path_visits(b_automaton& a, const std::vector<int>& vector)
{
    bddpp_manager& m = *a.wood_associee()->manager();
    long visits = 0;
    for (long k : a.wood_associee()->earliest_order()) {
        const bdd_node* x = a.wood_associee()->Exp_table()[static_cast<std::size_t>(k)]->function.node();
        while (!x->is_terminal()) {
            ++visits;
            x = vector[static_cast<std::size_t>(m.index_of_node(x))] == 1 ? m.then_of(x) : m.else_of(x);
        }
    }
    return visits;
}

void reaction(benchmark::State& state)
{
    quiet_stderr q;
    const std::unique_ptr<b_automaton> read = reading(file_for(static_cast<int>(state.range(0))));
    b_automaton& a = *read;
    a.sort();
    const std::size_t n = static_cast<std::size_t>(a.wood_associee()->Nb_bdd_vars());
    std::vector<int> current(n), next(n);
    a.etat_init(current.data());
    std::mt19937 rng(9);
    auto react = [&] {
        for (int i = 0; i < a.nb_inputs(); ++i)
            current[static_cast<std::size_t>(2 * a.nb_state_vars() + i)] = static_cast<int>(rng() % 2);
        if (a.evaluation_etat_suivant(current.data(), 0, next.data()) != 1)
            state.SkipWithError("reaction failed");
        current.swap(next);
    };
    // The visits of 100 reactions before timing, as the mean per reaction.
    long visits = 0;
    for (int k = 0; k < 100; ++k) {
        visits += path_visits(a, current);
        react();
    }
    for (auto _ : state)
        react();
    state.counters["node_visits"] = static_cast<double>(visits) / 100;
}

// Another reader of the same file, as a whole command (process start included).
void external(benchmark::State& state, const std::string& program, const std::string& script)
{
    if (std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) != 0) {
        state.SkipWithError((program + " is not installed").c_str());
        return;
    }
    const std::string line = program + " " + script + "\"read_blif " + file_for(static_cast<int>(state.range(0)))
        + "\" >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(line.c_str()) != 0)
            state.SkipWithError((program + " failed").c_str());
}

void abc_read(benchmark::State& state)
{
    external(state, "berkeley-abc", "-c ");
}

void yosys_read(benchmark::State& state)
{
    external(state, "yosys", "-q -p ");
}

}

BENCHMARK(read)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK(sort)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK(reaction)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(abc_read)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK(yosys_read)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
