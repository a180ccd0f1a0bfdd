// Reading chart files of 100 to 10,000 steps and as many transitions, each
// transition with its two links, as the simulator does at start-up (trace
// log included).
#include "parse_gt.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// A loop of steps: transition k leaves step k for step k+1 (the last one
// goes back to step 0 along the left side). One action every tenth step, one
// input in five an event, receptivities of two or three literals.
std::string chart_text(int steps)
{
    const int inputs = 16;
    std::string t = "Name: gen\nInput:";
    for (int i = 0; i < inputs; ++i)
        t += " \"i" + std::to_string(i) + (i % 5 == 0 ? "\" : event" : "\" : bool");
    t += " EndInput:\nOutput:";
    for (int k = 0; k < steps; k += 10)
        t += " \"act" + std::to_string(k) + "\" : bool";
    t += " EndOutput:\nStep:\n";
    for (int k = 0; k < steps; ++k) {
        t += std::string(k == 0 ? "IS: " : "NS: ").append(std::to_string(k)) + " 3 " + std::to_string(2 + 4 * k);
        if (k % 10 == 0)
            t += " Action: " + std::to_string(k / 10) + " \"N\" : \"1\" EndAction:";
        t += "\n";
    }
    t += "EndStep:\nTransition:\n";
    for (int k = 0; k < steps; ++k) {
        const std::string y = std::to_string(4 + 4 * k), next = std::to_string((k + 1) % steps);
        t += std::string(k == 0 ? "" : ",\n").append(std::to_string(k)) + " 3 " + y + " FR: (" + std::to_string(k) + ") TO: (" + next +
             ") : \"i" + std::to_string(k % inputs) + " and not i" + std::to_string((k + 3) % inputs) +
             (k % 3 == 0 ? " or i" + std::to_string((k + 7) % inputs) : "") + "\"";
    }
    t += "\nEndTransition:\nLink:\n";
    for (int k = 0; k < steps; ++k) {
        const long ys = 20 * (2 + 4 * k), yt = ys + 40, yn = 20 * (2 + 4 * ((k + 1) % steps));
        const std::string s = std::to_string(k), n = std::to_string((k + 1) % steps);
        auto line = [](std::initializer_list<long> coords) {
            std::string l = " Line:";
            for (long c : coords)
                l.append(" ").append(std::to_string(c));
            return l.append(" EndLine:");
        };
        t += "BeginLink: Conv: IdentS: " + s + line({60, ys + 20, 60, ys}) + " IdentT: " + s +
             line({60, ys + 20, 60, yt}) + " EndLink:\n";
        t += "BeginLink: Div: IdentT: " + s + line({60, yt + 20, 60, yt}) + " IdentS: " + n +
             (k + 1 < steps ? line({60, yt + 20, 60, yn}) : line({60, yt + 20, 60, yt + 30, 20, yt + 30, 20, 20, 60, 20, 60, yn})) +
             " EndLink:\n";
    }
    return t + "EndLinkTable:\nAssertion: \"not (i1 and i2)\", \"i3 or not i4\" EndAssertion:\n";
}

const std::string& file_for(int steps)
{
    static std::map<int, std::string> files;
    auto [it, fresh] = files.emplace(steps, "");
    if (fresh) {
        it->second = (std::filesystem::temp_directory_path() / ("tq5_gt_bench_" + std::to_string(steps) + ".gt")).string();
        std::ofstream(it->second) << chart_text(steps);
    }
    return it->second;
}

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
        if (!chart || chart->nbr_etapes() != state.range(0)) {
            state.SkipWithError("the generated chart did not read");
            return;
        }
    }
    if (last_line(path + ".log") != "1 --> grafcet cree")
        state.SkipWithError("the trace log is incomplete");
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.counters["log_MB"] = static_cast<double>(std::filesystem::file_size(path + ".log")) / 1e6;
}

}

BENCHMARK(read)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
