#include "chart_generator.h"

#include "chart_compiler.h"
#include "chart_layout.h"
#include "gt_writer.h"
#include "parse_gt.h"

#include <random>
#include <sstream>
#include <vector>

namespace {

constexpr int inputs = 16;

struct literal {
    int input;
    bool negated;
};

struct transition {
    std::vector<int> before, after;
    std::vector<literal> receptivity;
};

std::string n(const char* prefix, int k)
{
    return std::string(prefix).append(std::to_string(k));
}

// What the chart means; where it is drawn is the layout's business.
class builder {
public:
    builder(int steps, unsigned seed) : wanted_(steps), rng_(seed) {}

    void build()
    {
        add_step();
        int current = 0;
        while (steps_ < wanted_) {
            const int left = wanted_ - steps_;
            const unsigned kind = left >= 3 ? rng_() % 5 : 0;
            if (kind == 3)
                current = and_block(current);
            else if (kind == 4)
                current = or_block(current);
            else
                current = sequence(current);
        }
        add_transition({current}, {0});  // back to the initial step
    }

    tpen_fichier chart() const;

private:
    int add_step() { return steps_++; }

    void add_transition(std::vector<int> before, std::vector<int> after)
    {
        std::vector<literal> r{{static_cast<int>(rng_() % inputs), false}};
        if (rng_() % 2 == 0) {
            int other = static_cast<int>(rng_() % inputs);
            // "i4 and not i3" could never hold under the assertion "i3 or not i4".
            while (other == r[0].input || (r[0].input == 4 && other == 3))
                other = (other + 1) % inputs;
            r.push_back({other, true});
        }
        transitions_.push_back({std::move(before), std::move(after), r});
    }

    int sequence(int s)
    {
        const int next = add_step();
        add_transition({s}, {next});
        return next;
    }

    int and_block(int s)
    {
        const int a = add_step(), b = add_step(), next = add_step();
        add_transition({s}, {a, b});
        add_transition({a, b}, {next});
        return next;
    }

    int or_block(int s)
    {
        const int a = add_step(), b = add_step(), next = add_step();
        add_transition({s}, {a});
        add_transition({s}, {b});
        add_transition({a}, {next});
        add_transition({b}, {next});
        return next;
    }

    int wanted_;
    std::mt19937 rng_;
    int steps_ = 0;
    std::vector<transition> transitions_;
};

std::string receptivity_text(const std::vector<literal>& r)
{
    std::string text;
    for (const literal& l : r)
        text += (text.empty() ? "" : " and ") + std::string(l.negated ? "not " : "") + n("i", l.input);
    return text;
}

tpen_fichier builder::chart() const
{
    std::vector<gt_declaration_variables> in, out;
    for (int i = 0; i < inputs; ++i)
        in.emplace_back(i % 5 == 0 ? "event" : "bool", n("i", i));
    for (int k = 0; k < steps_; k += 7)
        out.emplace_back("bool", n("o", k / 7));
    tpen_fichier c("generated", std::move(in), std::move(out));
    std::vector<tpen_etape> steps;
    for (int k = 0; k < steps_; ++k) {
        std::vector<tpen_action> actions;
        if (k % 7 == 0)
            actions.emplace_back(k / 7, 1, "1");
        steps.emplace_back(k == 0 ? tpen_etape::IS : tpen_etape::NS, k, 0, 0, std::move(actions));
    }
    c.parse_etapes(steps);
    std::vector<tpe_transition> raw;
    for (std::size_t k = 0; k < transitions_.size(); ++k)
        raw.emplace_back(static_cast<int>(k), 0, 0, transitions_[k].before, transitions_[k].after,
                         receptivity_text(transitions_[k].receptivity));
    c.parse_body(raw, {}, {"not (i1 and i2)", "i3 or not i4"});
    return c;
}

}  // namespace

generated_chart generate_chart(int steps, unsigned seed)
{
    builder b(steps < 1 ? 1 : steps, seed);
    b.build();
    tpen_fichier chart = b.chart();
    lay_out_chart(chart);
    generated_chart g{write_gt(chart), ""};
    // The automaton is the compiler's: read back as a chart file is read.
    std::istringstream chart_text(g.gt);
    std::ostream no_trace(nullptr);
    const std::unique_ptr<tpen_fichier> read = read_gt_chart(chart_text, no_trace, "generated.gt");
    if (read)
        g.blif = compile_chart(*read, "generated.gt").blif;
    return g;
}
