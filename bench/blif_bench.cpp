// Reading and running chart-like automata of 100 to 10,000 latches, beside
// the BLIF readers of Berkeley ABC and Yosys on the same files.
#include "parse_blif.h"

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

// A chain of steps with OR choices: step k is left by transition t<k>, whose
// receptivity is a conjunction of 2 to 6 literals over the inputs, and
// entered from step k-1 (step 0 from the last step). One latch per step,
// EXPORTED_ZX<k> outputs, one action output every tenth step.
std::string chart_like(int steps, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    const int inputs = 16;
    std::string t = ".model gen\n.inputs";
    for (int i = 0; i < inputs; ++i)
        t += " i" + std::to_string(i);
    t += "\n.outputs";
    for (int k = 0; k < steps; ++k)
        t += " EXPORTED_ZX" + std::to_string(k);
    for (int k = 0; k < steps; k += 10)
        t += " act" + std::to_string(k);
    t += "\n";
    for (int k = 0; k < steps; ++k)
        t += ".latch N" + std::to_string(k) + " X" + std::to_string(k) + (k == 0 ? " 1\n" : " 0\n");
    for (int k = 0; k < steps; ++k) {
        const std::string s = std::to_string(k), prev = std::to_string((k + steps - 1) % steps);
        const int literals = 2 + static_cast<int>(rng() % 5);
        std::string names = ".names X" + s, row = "1";
        for (int l = 0; l < literals; ++l) {
            names += " i" + std::to_string(rng() % inputs);
            row += rng() % 2 ? "1" : "0";
        }
        t += names + " t" + s + "\n" + row + " 1\n";
        t += ".names X" + s + " t" + s + " t" + prev + " N" + s + "\n10- 1\n--1 1\n";
        t += ".names N" + s + " EXPORTED_ZX" + s + "\n1 1\n";
        if (k % 10 == 0)
            t += ".names N" + s + " act" + s + "\n1 1\n";
    }
    return t + ".end\n";
}

const std::string& file_for(int steps)
{
    static std::map<int, std::string> files;
    std::string& path = files[steps];
    if (path.empty()) {
        path = (std::filesystem::temp_directory_path() / ("tq5_bench_" + std::to_string(steps) + ".blif")).string();
        std::ofstream(path) << chart_like(steps, 5);
    }
    return path;
}

// One reading as start-up does it: first pass, lexer restart, second pass with the trace.
struct reading {
    std::ifstream in;
    std::ofstream log{"/dev/null"};
    blifFlexLexer lexer;
    class_blif_parser reader;
    int code;

    explicit reading(const std::string& path) : in(path), lexer(&in, &log)
    {
        lex_blif_newline_mode = 0;
        reader.set_lexer(&lexer);
        reader.preparse(path.c_str());
        lexer.yyrestart(&in);
        code = reader.parse(log, 1);
    }
};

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
        reading r(path);
        if (r.code != 0)
            state.SkipWithError("the generated file did not parse");
    }
}

void sort(benchmark::State& state)
{
    quiet_stderr q;
    reading r(file_for(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(r.reader.automaton()->sort());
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
            x = vector[static_cast<std::size_t>(m.index_of_node(x))] == 1 ? x->then_child : x->else_child;
        }
    }
    return visits;
}

void reaction(benchmark::State& state)
{
    quiet_stderr q;
    reading r(file_for(static_cast<int>(state.range(0))));
    b_automaton& a = *r.reader.automaton();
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
