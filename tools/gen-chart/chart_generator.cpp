/*
 * Builds a random, well-formed chart as .gt text and compiles it. The builder starts from initial
 * step 0 and grows downward. Each round adds a sequence, a parallel block or an alternative block,
 * and a final link loops back to step 0. It records steps, transitions with random receptivities,
 * and polylines at twenty units per cell. gt() writes these with inputs, outputs and assertions,
 * and generate_chart parses that text back and compiles it to BLIF when parsing succeeds.
 */
#include "chart_generator.h"

#include "chart_compiler.h"
#include "parse_gt.h"

#include <random>
#include <sstream>
#include <vector>

namespace {

// Receptivities draw from sixteen inputs, and i0, i5, i10 and i15 are declared events.
constexpr int inputs = 16;

struct literal {
    int input;
    bool negated;
};

struct step {
    int x, y;
};

struct transition {
    int x, y;
    std::vector<int> before, after;
    std::vector<literal> receptivity;
};

// One polyline sub-link: step (0) or transition (1), index, coordinates.
struct sub_link {
    int type, ident;
    std::vector<long> line;
};

struct link {
    bool convergence;
    std::vector<sub_link> parts;
};

std::string n(const char* prefix, int k)
{
    return std::string(prefix).append(std::to_string(k));
}

class builder {
public:
    builder(int steps, unsigned seed) : wanted_(steps), rng_(seed) {}

    void build()
    {
        add_step(3, 2);
        int current = 0, y = 2;
        while (static_cast<int>(steps_.size()) < wanted_) {
            const int left = wanted_ - static_cast<int>(steps_.size());
            // A sequence adds one step and either block adds three. Blocks are chosen only when at
            // least three steps remain, so the count comes out exact. Kinds 0 to 2 all give a
            // sequence, so a block comes two times in five.
            const unsigned kind = left >= 3 ? rng_() % 5 : 0;
            if (kind == 3)
                current = and_block(current, y);
            else if (kind == 4)
                current = or_block(current, y);
            else
                current = sequence(current, y);
        }
        close_loop(current, y);
    }

    std::string gt() const;

private:
    int add_step(int x, int y)
    {
        steps_.push_back({x, y});
        return static_cast<int>(steps_.size()) - 1;
    }

    int add_transition(int x, int y, std::vector<int> before, std::vector<int> after)
    {
        // Each receptivity has one positive literal and, half the time, a second negated literal
        // on a different input.
        std::vector<literal> r{{static_cast<int>(rng_() % inputs), false}};
        if (rng_() % 2 == 0) {
            int other = static_cast<int>(rng_() % inputs);
            // "i4 and not i3" could never hold under the assertion "i3 or not i4".
            while (other == r[0].input || (r[0].input == 4 && other == 3))
                other = (other + 1) % inputs;
            r.push_back({other, true});
        }
        transitions_.push_back({x, y, std::move(before), std::move(after), r});
        return static_cast<int>(transitions_.size()) - 1;
    }

    // A step at column x row y down to a transition below it, and on to the next step.
    void into(int s, int t, long bar_y)
    {
        // Grid cells become link units by multiplying by 20. Both sub-links start at the bar
        // point: the step's runs across and up to the step, and the transition's runs straight to
        // the transition.
        const long sx = 20L * steps_[s].x, tx = 20L * transitions_[t].x;
        links_.push_back({true, {{0, s, {tx, bar_y, sx, bar_y, sx, 20L * steps_[s].y}},
                                 {1, t, {tx, bar_y, tx, 20L * transitions_[t].y}}}});
    }
    void out_of(int t, int s, long bar_y)
    {
        const long sx = 20L * steps_[s].x, tx = 20L * transitions_[t].x;
        links_.push_back({false, {{1, t, {tx, bar_y, tx, 20L * transitions_[t].y}},
                                  {0, s, {tx, bar_y, sx, bar_y, sx, 20L * steps_[s].y}}}});
    }

    int sequence(int s, int& y)
    {
        // The transition lies two rows below step s and the next step four rows below. The bars
        // lie one row below s and one row above the next step.
        const int next = add_step(3, y + 4);
        const int t = add_transition(3, y + 2, {s}, {next});
        into(s, t, 20L * y + 20);
        out_of(t, next, 20L * y + 60);
        y += 4;
        return next;
    }

    int and_block(int s, int& y)
    {
        const int a = add_step(3, y + 4), b = add_step(9, y + 4), next = add_step(3, y + 8);
        const int split = add_transition(3, y + 2, {s}, {a, b});
        const int join = add_transition(3, y + 6, {a, b}, {next});
        into(s, split, 20L * y + 20);
        const long top = 20L * y + 60, bottom = 20L * y + 100;
        // The divergence fans the split's bar at row y + 3 out to columns 3 (x 60) and 9 (x 180).
        // The convergence gathers both at row y + 5 into the join.
        links_.push_back({false, {{1, split, {60, top, 60, 20L * (y + 2)}},
                                  {0, a, {60, top, 60, 20L * (y + 4)}},
                                  {0, b, {180, top, 180, 20L * (y + 4)}}}});
        links_.push_back({true, {{0, a, {60, bottom, 60, 20L * (y + 4)}},
                                 {0, b, {180, bottom, 180, 20L * (y + 4)}},
                                 {1, join, {60, bottom, 60, 20L * (y + 6)}}}});
        out_of(join, next, 20L * y + 140);
        y += 8;
        return next;
    }

    int or_block(int s, int& y)
    {
        const int a = add_step(3, y + 4), b = add_step(9, y + 4), next = add_step(3, y + 8);
        const int ta = add_transition(3, y + 2, {s}, {a}), tb = add_transition(9, y + 2, {s}, {b});
        const int ta2 = add_transition(3, y + 6, {a}, {next}), tb2 = add_transition(9, y + 6, {b}, {next});
        into(s, ta, 20L * y + 20);
        // Both alternatives leave step s at the same bar row, y + 1.
        into(s, tb, 20L * y + 20);
        out_of(ta, a, 20L * y + 60);
        out_of(tb, b, 20L * y + 60);
        into(a, ta2, 20L * y + 100);
        into(b, tb2, 20L * y + 100);
        out_of(ta2, next, 20L * y + 140);
        out_of(tb2, next, 20L * y + 140);
        y += 8;
        return next;
    }

    // Back to step 0 along the left side.
    void close_loop(int s, int y)
    {
        // The last sub-link leaves the bar at x 60 and drops half a cell. It runs left to x 20, up
        // to y 20, and back right and down to step 0 at (60, 40), column 3, row 2.
        const int t = add_transition(3, y + 2, {s}, {0});
        into(s, t, 20L * y + 20);
        const long bar = 20L * y + 60;
        links_.push_back({false, {{1, t, {60, bar, 60, 20L * (y + 2)}},
                                  {0, 0, {60, bar, 60, bar + 10, 20, bar + 10, 20, 20, 60, 20, 60, 40}}}});
    }

    int wanted_;
    std::mt19937 rng_;
    std::vector<step> steps_;
    std::vector<transition> transitions_;
    std::vector<link> links_;
};

std::string receptivity_text(const std::vector<literal>& r)
{
    std::string text;
    for (const literal& l : r)
        text += (text.empty() ? "" : " and ") + std::string(l.negated ? "not " : "") + n("i", l.input);
    return text;
}

std::string builder::gt() const
{
    std::string t = "Name: generated\nInput:";
    for (int i = 0; i < inputs; ++i)
        t += " \"" + n("i", i) + (i % 5 == 0 ? "\" : event" : "\" : bool");
    t += " EndInput:\nOutput:";
    // There is one output per seven steps. Step k drives output k / 7 when k is a multiple of
    // seven, so steps 0, 7 and 14 drive o0, o1 and o2.
    for (std::size_t k = 0; k < steps_.size(); k += 7)
        t += " \"" + n("o", static_cast<int>(k / 7)) + "\" : bool";
    t += " EndOutput:\nStep:\n";
    for (std::size_t k = 0; k < steps_.size(); ++k) {
        t += std::string(k == 0 ? "IS: " : "NS: ") + std::to_string(k) + " " + std::to_string(steps_[k].x) + " " +
             std::to_string(steps_[k].y);
        if (k % 7 == 0)
            t += " Action: " + std::to_string(k / 7) + " \"N\" : \"1\" EndAction:";
        t += "\n";
    }
    t += "EndStep:\nTransition:\n";
    const auto list = [](const std::vector<int>& v) {
        std::string l = "(";
        for (std::size_t k = 0; k < v.size(); ++k)
            l.append(k == 0 ? "" : ",").append(std::to_string(v[k]));
        return l + ")";
    };
    for (std::size_t k = 0; k < transitions_.size(); ++k) {
        const transition& tr = transitions_[k];
        // Transitions are separated by a comma and a newline, with none before the first.
        t += (k == 0 ? "" : ",\n") + std::to_string(k) + " " + std::to_string(tr.x) + " " + std::to_string(tr.y) +
             " FR: " + list(tr.before) + " TO: " + list(tr.after) + " : \"" + receptivity_text(tr.receptivity) + "\"";
    }
    t += "\nEndTransition:\nLink:\n";
    for (const link& l : links_) {
        t += l.convergence ? "BeginLink: Conv:" : "BeginLink: Div:";
        for (const sub_link& p : l.parts) {
            t += (p.type == 0 ? " IdentS: " : " IdentT: ") + std::to_string(p.ident) + " Line:";
            for (long c : p.line)
                t.append(" ").append(std::to_string(c));
            t += " EndLine:";
        }
        t += " EndLink:\n";
    }
    // The assertions forbid i1 and i2 together and i4 without i3, which is why add_transition
    // avoids "i4 and not i3".
    return t + "EndLinkTable:\nAssertion: \"not (i1 and i2)\", \"i3 or not i4\" EndAssertion:\n";
}

}  // namespace

generated_chart generate_chart(int steps, unsigned seed)
{
    // A step count below one is raised to one, so the chart always has step 0.
    builder b(steps < 1 ? 1 : steps, seed);
    b.build();
    generated_chart g{b.gt(), ""};
    // The automaton is the compiler's: read back as a chart file is read.
    std::istringstream chart_text(g.gt);
    // A stream with no buffer discards the reader's trace output.
    std::ostream no_trace(nullptr);
    const std::unique_ptr<tpen_fichier> chart = read_gt_chart(chart_text, no_trace, "generated.gt");
    // If the text is refused, blif stays empty.
    if (chart)
        g.blif = compile_chart(*chart, "generated.gt").blif;
    return g;
}
