// Charts of several graphs, written without their drawing, from a seed: each
// graph a sequence whose steps may have an OR choice with a long receptivity
// into a branch that joins the sequence again, a self-loop or a loop back to
// any earlier step, and whose last step loops back to its initial step.
#pragma once

#include <random>
#include <string>

inline std::string random_receptivity(std::mt19937& rng)
{
    static const char* const terms[] = {"a", "not b", "c", "not done", "(a or d)", "b"};
    const std::size_t length = std::uniform_int_distribution<std::size_t>(1, 70)(rng);
    std::string text = terms[rng() % 6];
    while (text.size() < length)
        text += std::string(rng() % 2 ? " and " : " or ") + terms[rng() % 6];
    return text;
}

inline std::string random_chart(unsigned seed)
{
    std::mt19937 rng(seed);
    std::string steps, transitions;
    int step_count = 0, transition_count = 0;
    const auto step = [&](bool initial) {
        steps += std::string(initial ? "IS: " : "NS: ") + std::to_string(10 * step_count + 1) + " 0 0\n";
        return step_count++;
    };
    const auto transition = [&](int from, int to, const std::string& receptivity) {
        const std::string number = std::to_string(transition_count++);
        transitions += std::string(number != "0" ? ",\n" : "") + number + " 0 0 FR: (" + std::to_string(from) + ") TO: (" +
                       std::to_string(to) + ") : \"" + receptivity + "\"";
    };
    const int graphs = 1 + static_cast<int>(rng() % 3);
    for (int g = 0; g < graphs; ++g) {
        const int levels = 2 + static_cast<int>(rng() % 7);
        std::vector<int> sequence{step(true)};
        for (int i = 1; i < levels; ++i)
            sequence.push_back(step(false));
        for (int i = 0; i < levels; ++i) {
            const int s = sequence[static_cast<std::size_t>(i)];
            const int next = sequence[static_cast<std::size_t>((i + 1) % levels)];
            transition(s, next, random_receptivity(rng));
            switch (rng() % 4) {
            case 1:
                transition(s, s, random_receptivity(rng));
                break;
            case 2:
                transition(s, sequence[rng() % static_cast<std::size_t>(i + 1)], random_receptivity(rng));
                break;
            case 3: {
                const int branch = step(false);
                transition(s, branch, random_receptivity(rng));
                transition(branch, next, random_receptivity(rng));
                break;
            }
            default:
                break;
            }
        }
    }
    return "Name: random\nInput: \"a\" : bool \"b\" : bool \"c\" : bool \"d\" : bool \"done\" : bool EndInput:\n"
           "Output: EndOutput:\nStep:\n" +
           steps + "EndStep:\nTransition:\n" + transitions + "\nEndTransition:\nLink: EndLinkTable:\nAssertion: EndAssertion:\n";
}
