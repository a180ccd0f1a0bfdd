// The editor's model on generated charts (tools/gen-chart): an arrow key,
// and a change with the compiler's checks after it, as the editor makes
// them while the user types.
#include "chart_compiler.h"
#include "chart_editor.h"
#include "chart_generator.h"
#include "parse_gt.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace {

std::unique_ptr<chart_editor> editor_for(int steps)
{
    std::istringstream text(generate_chart(steps, 1).gt);
    std::ostream nowhere(nullptr);
    std::unique_ptr<tpen_fichier> chart = read_gt_chart(text, nowhere, "bench.gt");
    return chart ? std::make_unique<chart_editor>(std::move(*chart), "bench.gt") : nullptr;
}

// Down the chart and back up; a move never changes the chart.
void selection_move(benchmark::State& state)
{
    const std::unique_ptr<chart_editor> e = editor_for(static_cast<int>(state.range(0)));
    bool down = true;
    for (auto _ : state) {
        const edit_result r = down ? e->move_down() : e->move_up();
        down = !down;
        benchmark::DoNotOptimize(r);
    }
}

// A receptivity typed, then typed back: each one change, recorded for
// undo, with room made for the longer text and the checks run on the whole
// chart after it.
void receptivity_and_checks(benchmark::State& state)
{
    const std::unique_ptr<chart_editor> e = editor_for(static_cast<int>(state.range(0)));
    e->select({element_ref::transition, 0});
    const std::string kept = e->chart().table_transitions[0].receptivite;
    bool changed = false;
    for (auto _ : state) {
        if (!e->set_receptivity(changed ? kept : kept + " and 1").done)
            state.SkipWithError("the receptivity was refused");
        changed = !changed;
    }
    state.counters["problems"] = static_cast<double>(e->problems().size());
}

// A key typed in the receptivity's field: the checks on a copy of the
// chart with the text typed so far, nothing recorded.
void receptivity_typed(benchmark::State& state)
{
    const std::unique_ptr<chart_editor> e = editor_for(static_cast<int>(state.range(0)));
    const std::string kept = e->chart().table_transitions[0].receptivite;
    bool changed = false;
    for (auto _ : state) {
        const std::vector<chart_problem> p = e->problems_if_receptivity(0, changed ? kept : kept + " and misspelt");
        benchmark::DoNotOptimize(p);
        changed = !changed;
    }
}

// Enter on a step: a transition and a step placed and linked, the checks
// run, then Ctrl+Z.
void sequence_and_undo(benchmark::State& state)
{
    const std::unique_ptr<chart_editor> e = editor_for(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        e->select({element_ref::step, 0});
        if (!e->add_sequence().done || !e->undo().done)
            state.SkipWithError("the sequence was refused");
    }
}

// The compiler on the same chart, with and without its automaton: what the
// checks after each change save.
void compile_depths(benchmark::State& state)
{
    const std::unique_ptr<chart_editor> e = editor_for(1000);
    const compile_depth depth = state.range(0) == 0 ? compile_depth::checks : compile_depth::automaton;
    for (auto _ : state) {
        const compiled_chart c = compile_chart(e->chart(), "bench.gt", depth);
        benchmark::DoNotOptimize(c);
    }
}

BENCHMARK(selection_move)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(receptivity_and_checks)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(receptivity_typed)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(sequence_and_undo)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(compile_depths)->ArgName("automaton")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
