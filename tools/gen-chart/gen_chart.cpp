// Writes BASE.gt and BASE.blif: a synthetic chart of STEPS steps and its automaton,
// compiled as tq5-compile does.
//   gen-chart STEPS BASE [SEED]
#include "chart_generator.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    const int steps = argc >= 3 ? std::atoi(argv[1]) : 0;
    if (argc < 3 || argc > 4 || steps < 1) {
        std::cerr << "usage: gen-chart STEPS BASE [SEED]\n";
        return 2;
    }
    const generated_chart g = generate_chart(steps, argc == 4 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1);
    const std::string base = argv[2];
    if (g.blif.empty()) {
        std::cerr << "gen-chart: the generated chart does not compile\n";
        return 1;
    }
    std::ofstream gt(base + ".gt"), blif(base + ".blif");
    gt << g.gt;
    blif << g.blif;
    if (!gt || !blif) {
        std::cerr << "gen-chart: cannot write " << base << ".gt or " << base << ".blif\n";
        return 1;
    }
    return 0;
}
