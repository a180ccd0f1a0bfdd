// Writes a generated chart and the automaton a chart compiler would make of
// it: BASE.gt (see chart_text.h) and BASE.blif, one latch per step.
//   chart_pair STEPS BASE
#include "chart_text.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

std::string n(const char* prefix, int k)
{
    return std::string(prefix).append(std::to_string(k));
}

// Transition k leaves step k when i(k) and not i(k+3), or i(k+7) every third
// transition (input numbers modulo 16), as chart_text writes it.
std::string automaton_text(int steps)
{
    std::string t = ".model gen\n.inputs";
    for (int i = 0; i < 16; ++i)
        t += " " + n("i", i);
    t += "\n.outputs";
    for (int k = 0; k < steps; ++k)
        t += " " + n("EXPORTED_ZX", k);
    for (int k = 0; k < steps; k += 10)
        t += " " + n("act", k);
    t += "\n";
    for (int k = 0; k < steps; ++k)
        t += ".latch " + n("N", k) + " " + n("X", k) + (k == 0 ? " 1\n" : " 0\n");
    for (int k = 0; k < steps; ++k) {
        const std::string a = n("i", k % 16), b = n("i", (k + 3) % 16);
        if (k % 3 == 0)
            t += ".names " + n("X", k) + " " + a + " " + b + " " + n("i", (k + 7) % 16) + " " + n("t", k) +
                 "\n110- 1\n1--1 1\n";
        else
            t += ".names " + n("X", k) + " " + a + " " + b + " " + n("t", k) + "\n110 1\n";
        t += ".names " + n("X", k) + " " + n("t", k) + " " + n("t", (k + steps - 1) % steps) + " " + n("N", k) +
             "\n10- 1\n--1 1\n";
        t += ".names " + n("N", k) + " " + n("EXPORTED_ZX", k) + "\n1 1\n";
        if (k % 10 == 0)
            t += ".names " + n("N", k) + " " + n("act", k) + "\n1 1\n";
    }
    return t + ".end\n";
}

}

int main(int argc, char** argv)
{
    const int steps = argc == 3 ? std::atoi(argv[1]) : 0;
    if (steps < 2) {
        std::cerr << "usage: chart_pair STEPS BASE   (STEPS at least 2)\n";
        return 2;
    }
    const std::string base = argv[2];
    std::ofstream(base + ".gt") << chart_text(steps);
    std::ofstream(base + ".blif") << automaton_text(steps);
    return 0;
}
