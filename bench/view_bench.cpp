// Full redraws of generated charts at scale 30 in the simulator's sheet
// (650 x 600), timed until the X server has drawn them (XSync). Needs a
// display: run it under tests/harness/with-xvfb.
#include "chart_generator.h"
#include "parse_gt.h"
#include "visugrafcet.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <benchmark/benchmark.h>
#include <FL/forms.H>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

struct shown_chart {
    Fl_Window window{650, 660, "view bench"};
    visugrafcet view;

    explicit shown_chart(const tpen_fichier& chart) : view(chart)
    {
        view.fl_add_visugrafcet(&window, 0, 60, 650, 600, 0);
        view.desactivate();
        view.change_scale(30);
        window.show();
        window.wait_for_expose();
        Fl::flush();
        XSync(fl_display, False);
    }
};

std::unique_ptr<tpen_fichier> chart_of(int steps)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tq5_view_bench_" + std::to_string(steps) + ".gt")).string();
    std::ofstream(path) << generate_chart(steps, 1).gt;
    return parse_gt_chart(path);
}

// range(0): steps; range(1): 1 to skip rows outside the sheet; range(2): the
// vertical offset as a share (in %) of the chart's height.
void redraw(benchmark::State& state)
{
    const int steps = static_cast<int>(state.range(0));
    const std::unique_ptr<tpen_fichier> chart = chart_of(steps);
    shown_chart shown(*chart);
    shown.view.set_culling(state.range(1) == 1);
    shown.view.xforms_vslide(static_cast<int>(static_cast<long long>(steps) * 4 * 30 * state.range(2) / 100));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        shown.view.xforms_redraw(30);
        XSync(fl_display, False);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

}

BENCHMARK(redraw)
    ->ArgsProduct({{100, 1000, 10000}, {1, 0}, {0, 50}})
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    static char name[] = "view_bench";
    static char* forms_argv[] = {name, nullptr};
    int forms_argc = 1;
    fl_initialize(&forms_argc, forms_argv, nullptr, nullptr, 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
