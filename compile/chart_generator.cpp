#include "chart_generator.h"

#include "chart_compiler.h"
#include "chart_layout.h"
#include "gt_writer.h"
#include "parse_gt.h"

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

namespace {

constexpr int inputs = 16;

struct literal {
    int input;
    bool negated;
};

// The delays timers draw from: whole milliseconds, all different, so that
// two atoms differ in their text exactly when they differ in meaning.
constexpr std::array<std::string_view, 10> delays{"100ms", "250ms", "500ms", "750ms", "1s",
                                                  "1.5s",  "2s",    "2.5s",  "3s",    "5s"};
constexpr int no_delay = -1;
constexpr int delay_count = static_cast<int>(delays.size());
// T1/Xn, Xn/T2 and T1/Xn/T2 on one step.
constexpr int atoms_per_step = 2 * delay_count + delay_count * delay_count;

struct timer_atom {
    int before = no_delay;  // index into delays
    int step = 0;
    int after = no_delay;
    auto operator<=>(const timer_atom&) const = default;
};

// How a timer joins the terms already there: "and atom", "and not atom", "or atom".
enum class join { all, negated, any };

struct timer_term {
    timer_atom atom;
    join how;
};

using timer_terms = std::vector<timer_term>;

struct transition {
    std::vector<int> before, after;
    std::vector<literal> receptivity;
    timer_terms timers;
};

std::string n(const char* prefix, int k)
{
    return std::string(prefix).append(std::to_string(k));
}

std::string atom_text(const timer_atom& a)
{
    std::string text;
    if (a.before != no_delay)
        text.append(delays[a.before]).append("/");
    text += n("X", a.step);
    if (a.after != no_delay)
        text.append("/").append(delays[a.after]);
    return text;
}

// `text` (possibly empty) with the timers: (text and t1 and not t2) or t3.
std::string with_timers(std::string text, const timer_terms& timers)
{
    for (const timer_term& t : timers)
        if (t.how != join::any)
            text += (text.empty() ? "" : " and ") + std::string(t.how == join::negated ? "not " : "") +
                    atom_text(t.atom);
    for (const timer_term& t : timers)
        if (t.how == join::any) {
            if (text.find(' ') != std::string::npos)
                text = "(" + text + ")";
            text += (text.empty() ? "" : " or ") + atom_text(t.atom);
        }
    return text;
}

// Where a timer can go: a transition's receptivity or the condition of a step's action.
struct timer_place {
    int transition;  // -1 for an action
    int step;        // the action's step
};

// Draws distinct timer atoms and the way each joins its receptivity or
// condition. In a receptivity a timer only ever delays the transition or
// lets it fire earlier, so the loop never stops for good: "and" a delay on
// a step upstream (active while the transition is enabled), "and not" a
// timer on a step that is not upstream (the loop's single token leaves it
// inactive then, so the timer falls back to false in time), or "or" a
// timer, mostly a delay upstream: a timeout. In a condition the timer on
// the action's own step has a delay, which makes the action delayed or,
// negated, time-limited. Its own generator keeps the chart's draws, and so
// the charts without timers, as they were.
class timer_drawer {
public:
    timer_drawer(int steps, unsigned seed) : steps_(steps), rng_(seed ^ 0x5bd1e995u) {}

    timer_term for_receptivity(const std::vector<int>& before)
    {
        const unsigned form = rng_() % 10;
        const int upstream = before[rng_() % before.size()];
        if (form < 4)
            return term(upstream, delayed, join::all);
        if (form < 7 && static_cast<int>(before.size()) < steps_)
            return term(step_outside(before), any_kind, join::negated);
        return form < 9 ? term(upstream, delayed, join::any) : term(random_step(), any_kind, join::any);
    }

    timer_term for_condition(int step)
    {
        const unsigned form = rng_() % 10;
        if (form < 6)
            return term(step, delayed, form < 3 ? join::all : join::negated);
        return term(random_step(), any_kind, form < 8 ? join::any : join::all);
    }

    template <class T>
    void shuffle(std::vector<T>& v)
    {
        for (std::size_t k = v.size(); k > 1; --k)
            std::swap(v[k - 1], v[rng_() % k]);
    }

private:
    int random_step() { return static_cast<int>(rng_() % static_cast<unsigned>(steps_)); }

    // Mostly a step just before the transition's (steps are numbered along
    // the loop), whose prolongation then still counts when it is enabled.
    int step_outside(const std::vector<int>& before)
    {
        int s = (before.front() + steps_ - 1 - static_cast<int>(rng_() % 3)) % steps_;
        while (std::find(before.begin(), before.end(), s) != before.end())
            s = (s + 1) % steps_;
        return s;
    }

    // A fresh atom on `step`, or when a few draws find only used ones, the
    // next fresh atom of any step, joined by "or" which suits any step.
    timer_term term(int step, bool with_delay, join how)
    {
        for (int tries = 0; tries < 4; ++tries) {
            const timer_atom a = random_atom(step, with_delay);
            if (used_.insert(a).second)
                return {a, how};
        }
        while (!used_.insert(enumerated(next_unused_)).second)
            ++next_unused_;
        return {enumerated(next_unused_), join::any};
    }

    // T1/Xn, Xn/T2 or T1/Xn/T2; with a delay, not Xn/T2.
    timer_atom random_atom(int step, bool with_delay)
    {
        const int first = static_cast<int>(rng_() % delay_count), second = static_cast<int>(rng_() % delay_count);
        const unsigned kind = rng_() % 3;
        if (kind == 0)
            return {first, step, no_delay};
        if (kind == 1 && !with_delay)
            return {no_delay, step, second};
        return {first, step, second};
    }

    // Every atom of the chart in a fixed order: step by step, T1/Xn, Xn/T2, T1/Xn/T2.
    static timer_atom enumerated(long long k)
    {
        const int step = static_cast<int>(k / atoms_per_step), r = static_cast<int>(k % atoms_per_step);
        if (r < delay_count)
            return {r, step, no_delay};
        if (r < 2 * delay_count)
            return {no_delay, step, r - delay_count};
        return {(r - 2 * delay_count) / delay_count, step, (r - 2 * delay_count) % delay_count};
    }

    static constexpr bool delayed = true, any_kind = false;

    int steps_;
    std::mt19937 rng_;
    std::set<timer_atom> used_;
    long long next_unused_ = 0;  // every atom enumerated before it is used
};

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

    void add_timers(int count, unsigned seed)
    {
        timer_drawer draw(steps_, seed);
        std::vector<timer_place> places;
        for (int t = 0; t < static_cast<int>(transitions_.size()); ++t)
            places.push_back({t, 0});
        for (int k = 0; k < steps_; k += 7)
            places.push_back({-1, k});
        draw.shuffle(places);
        for (int k = 0; k < count; ++k) {
            const timer_place& p = places[k % places.size()];
            if (p.transition >= 0)
                transitions_[p.transition].timers.push_back(draw.for_receptivity(transitions_[p.transition].before));
            else
                conditions_[p.step].push_back(draw.for_condition(p.step));
        }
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
        transitions_.push_back({std::move(before), std::move(after), r, {}});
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
    std::map<int, timer_terms> conditions_;  // by step, for the steps with an action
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
        if (k % 7 == 0) {
            const auto timers = conditions_.find(k);
            actions.emplace_back(k / 7, 1, timers == conditions_.end() ? "1" : with_timers("", timers->second));
        }
        steps.emplace_back(k == 0 ? tpen_etape::IS : tpen_etape::NS, k, 0, 0, std::move(actions));
    }
    c.parse_etapes(steps);
    std::vector<tpe_transition> raw;
    for (std::size_t k = 0; k < transitions_.size(); ++k)
        raw.emplace_back(static_cast<int>(k), 0, 0, transitions_[k].before, transitions_[k].after,
                         with_timers(receptivity_text(transitions_[k].receptivity), transitions_[k].timers));
    c.parse_body(raw, {}, {"not (i1 and i2)", "i3 or not i4"});
    return c;
}

}  // namespace

long long most_timers(int steps)
{
    return static_cast<long long>(steps < 1 ? 1 : steps) * atoms_per_step;
}

generated_chart written_and_compiled(const tpen_fichier& chart)
{
    generated_chart g{write_gt(chart), ""};
    // The automaton is the compiler's: read back as a chart file is read.
    std::istringstream chart_text(g.gt);
    std::ostream no_trace(nullptr);
    const std::unique_ptr<tpen_fichier> read = read_gt_chart(chart_text, no_trace, "generated.gt");
    if (read)
        g.blif = compile_chart(*read, "generated.gt").blif;
    return g;
}

generated_chart generate_chart(int steps, unsigned seed, int timers)
{
    builder b(steps < 1 ? 1 : steps, seed);
    b.build();
    if (timers > 0)
        b.add_timers(static_cast<int>(std::min<long long>(timers, most_timers(steps))), seed);
    tpen_fichier chart = b.chart();
    lay_out_chart(chart);
    return written_and_compiled(chart);
}
