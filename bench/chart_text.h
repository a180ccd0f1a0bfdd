// A generated chart for the benchmarks, as `.gt` text.
#pragma once

#include <initializer_list>
#include <string>

// A loop of steps: transition k leaves step k for step k+1 (the last one
// goes back to step 0 along the left side). One action every tenth step, one
// input in five an event, receptivities of two or three literals.
inline std::string chart_text(int steps)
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
