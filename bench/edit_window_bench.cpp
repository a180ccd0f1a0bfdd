// The editor's window on a generated chart: one selection move (an arrow
// key's command) with the redraw it causes, timed until the X server has
// drawn it (XSync). Needs a display: run it under tests/harness/with-xvfb.
#include "chart_editor.h"
#include "chart_generator.h"
#include "edit_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

std::string chart_file(int steps)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tq5_edit_bench_" + std::to_string(steps) + ".gt")).string();
    std::ofstream(path) << generate_chart(steps, 1).gt;
    return path;
}

// range(0): steps. Down along the chart until nothing is below, then Up
// back, so that the view scrolls along with the selection now and then.
void move_and_redraw(benchmark::State& state)
{
    const std::unique_ptr<chart_editor> editor = chart_editor::open(chart_file(static_cast<int>(state.range(0))));
    edit_window window(*editor, "");
    window.refresh(true);
    window.window().show();
    window.window().wait_for_expose();
    Fl::flush();
    XSync(fl_display, False);
    edit_command way = edit_command::move_down;
    for (auto _ : state) {
        const element_ref before = editor->selection();
        const auto start = std::chrono::steady_clock::now();
        window.perform(way);
        Fl::flush();
        XSync(fl_display, False);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (editor->selection() == before)
            way = way == edit_command::move_down ? edit_command::move_up : edit_command::move_down;
    }
}

}

BENCHMARK(move_and_redraw)->Arg(1000)->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime()->Unit(
    benchmark::kMillisecond);

BENCHMARK_MAIN();
