// Writes BASE.gt and BASE.blif: a synthetic chart of STEPS steps and its automaton,
// compiled as tq5-compile does, with COUNT distinct timer atoms when asked,
// or with several graphs left for tq5-layout to draw.
//   gen-chart [--timers COUNT | --multi] STEPS BASE [SEED]
#include "chart_digest.h"
#include "chart_generator.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string_view>

namespace {

// Parsed command line; timers stays 0 unless --timers is given, and seed stays 1 when SEED is left
// out.
struct request {
    int steps = 0;
    long long timers = 0;
    bool multi = false;
    std::string base;
    unsigned seed = 1;
};

// A whole number from digits only; -1 for anything else.
long long count_of(std::string_view text)
{
    // Twelve digits at most keeps atoll within long long; "-3", "+3" and "12a" all give -1, while
    // "007" gives 7.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return -1;
    return std::atoll(std::string(text).c_str());
}

bool read_request(int argc, char** argv, request& r)
{
    int k = 1;
    // Only argv[1] is looked at for a flag, so at most one of --timers and --multi is taken; a
    // second flag lands in STEPS and fails count_of.
    if (k < argc && std::string_view(argv[k]) == "--timers") {
        // A count of 0 is accepted and means the same as no --timers.
        if (k + 1 >= argc || (r.timers = count_of(argv[k + 1])) < 0)
            return false;
        k += 2;
    } else if (k < argc && std::string_view(argv[k]) == "--multi") {
        r.multi = true;
        ++k;
    }
    // rest counts STEPS, BASE and an optional SEED: "gen-chart --multi 40 out" gives argc 4, k 2,
    // rest 2.
    const int rest = argc - k;
    if (rest < 2 || rest > 3)
        return false;
    const long long steps = count_of(argv[k]);
    // The upper bound keeps the cast to int below exact.
    if (steps < 1 || steps > 10'000'000)
        return false;
    r.steps = static_cast<int>(steps);
    r.base = argv[k + 1];
    if (rest == 3)
        r.seed = static_cast<unsigned>(std::strtoul(argv[k + 2], nullptr, 10));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    constexpr const char* usage = "usage: gen-chart [--timers COUNT | --multi] STEPS BASE [SEED]\n";
    if (argc == 2 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help")) {
        std::cout << usage << "Writes BASE.gt, a synthetic chart of STEPS steps (COUNT distinct timers with\n"
                                "--timers), and BASE.blif, the chart compiled. The same arguments give the same files.\n"
                                "--multi: several graphs with several initial steps, OR choices with long\n"
                                "receptivities, AND blocks, self-loops and loops into every level, written\n"
                                "without their drawing (everything at 0 0, no links) for tq5-layout --all to place.\n";
        return 0;
    }
    request r;
    if (!read_request(argc, argv, r)) {
        std::cerr << usage;
        return 2;
    }
    // Checked before generating, so an impossible timer count exits with status 2 and writes no
    // file.
    if (r.timers > most_timers(r.steps)) {
        std::cerr << "gen-chart: a chart of " << r.steps << (r.steps == 1 ? " step" : " steps") << " holds at most "
                  << most_timers(r.steps) << " distinct timers\n";
        return 2;
    }
    const generated_chart g = r.multi ? generate_multi_graph_chart(r.steps, r.seed)
                                      : generate_chart(r.steps, r.seed, static_cast<int>(r.timers));
    // An empty automaton marks a chart that does not compile; neither file is written then.
    if (g.blif.empty()) {
        std::cerr << "gen-chart: the generated chart does not compile\n";
        return 1;
    }
    std::ofstream gt(r.base + ".gt"), blif(r.base + ".blif");
    gt << g.gt;
    blif << digest_line(g.gt) << g.blif;  // as tq5-compile writes it: current for the chart beside it
    // Checked only after both writes, so a failed open or write reports here with status 1,
    // possibly after one file is already written.
    if (!gt || !blif) {
        std::cerr << "gen-chart: cannot write " << r.base << ".gt or " << r.base << ".blif\n";
        return 1;
    }
    return 0;
}
