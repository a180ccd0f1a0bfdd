// The chart generator: charts without timers stay those generated before
// timers existed (benchmarks and tests compare against them), and timers
// give charts the compiler takes, with as many distinct timer inputs as
// asked, that still go round their loop.
#include "chart_generator.h"

#include "../automaton/blif_read.h"
#include "../chart/gt_read.h"
#include "simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::uint64_t fnv1a(const std::string& text)
{
    std::uint64_t h = 0xcbf29ce484222325u;
    for (const unsigned char c : text)
        h = (h ^ c) * 0x100000001b3u;
    return h;
}

// The names on the automaton's .inputs lines, continuations included.
std::set<std::string> blif_inputs(const std::string& blif)
{
    std::set<std::string> names;
    std::istringstream lines(blif);
    bool continued = false;
    for (std::string line; std::getline(lines, line);) {
        if (!continued && line.rfind(".inputs", 0) != 0)
            continue;
        continued = !line.empty() && line.back() == '\\';
        std::istringstream words(continued ? line.substr(0, line.size() - 1) : line);
        for (std::string w; words >> w;)
            if (w != ".inputs")
                names.insert(w);
    }
    return names;
}

std::set<std::string> timer_inputs(const std::string& blif)
{
    std::set<std::string> timers;
    for (const std::string& name : blif_inputs(blif))
        if (name.rfind("@t", 0) == 0)
            timers.insert(name);
    return timers;
}

TEST(chart_generator, without_timers_writes_the_charts_it_always_wrote)
{
    struct fingerprint {
        int steps;
        unsigned seed;
        std::uint64_t gt, blif;
    };
    // By FNV-1a: the automata gen-chart wrote before timers, and its charts
    // as the layout draws them, each graph in its own box, a step in another
    // column joined to its transition by a bend.
    const fingerprint cases[] = {
        {1, 1, 0xef1fa0be43618f6eu, 0x04c72692f5284404u},
        {7, 2, 0x63aac70398ae45c6u, 0x6ba98d3acac48a33u},
        {40, 3, 0x64807da801c06958u, 0x15f259576cd685d0u},
        {90, 4, 0x183b74a499e18ceau, 0xdbf02136546741d8u},
        {1000, 1, 0x3322291a00561db2u, 0xa36b56c7ca29af3cu},
    };
    for (const fingerprint& c : cases) {
        SCOPED_TRACE(std::to_string(c.steps) + " steps, seed " + std::to_string(c.seed));
        const generated_chart g = generate_chart(c.steps, c.seed);
        EXPECT_EQ(fnv1a(g.gt), c.gt);
        EXPECT_EQ(fnv1a(g.blif), c.blif);
        EXPECT_EQ(generate_chart(c.steps, c.seed, 0).gt, g.gt);
    }
}

TEST(chart_generator, timers_give_compiled_charts_with_that_many_distinct_timer_inputs)
{
    struct with_timers {
        int steps;
        unsigned seed;
        int timers;
    };
    // Fewer timers than places, about one per place, several per place, every atom of a step.
    const with_timers cases[] = {{40, 3, 5}, {200, 1, 230}, {7, 2, 40}, {1, 1, static_cast<int>(most_timers(1))}};
    const std::regex timer_name("@t[0-9]+@X[0-9]+@[0-9]+");
    for (const with_timers& c : cases) {
        SCOPED_TRACE(std::to_string(c.steps) + " steps, seed " + std::to_string(c.seed) + ", " +
                     std::to_string(c.timers) + " timers");
        const generated_chart g = generate_chart(c.steps, c.seed, c.timers);
        ASSERT_FALSE(g.blif.empty()) << "the chart does not compile:\n" << g.gt;
        const std::set<std::string> timers = timer_inputs(g.blif);
        EXPECT_EQ(timers.size(), static_cast<std::size_t>(c.timers));
        for (const std::string& name : timers)
            EXPECT_TRUE(std::regex_match(name, timer_name)) << name;
        const generated_chart again = generate_chart(c.steps, c.seed, c.timers);
        EXPECT_EQ(again.gt, g.gt);
        EXPECT_EQ(again.blif, g.blif);
        EXPECT_NE(generate_chart(c.steps, c.seed + 1, c.timers).gt, g.gt);
    }
}

std::set<std::string> numbers_in(const std::string& list)
{
    std::set<std::string> numbers;
    const std::regex number("[0-9]+");
    for (std::sregex_iterator m(list.begin(), list.end(), number), e; m != e; ++m)
        numbers.insert(m->str());
    return numbers;
}

// Every timer of a receptivity delays its transition or lets it fire
// earlier, so the generated loop goes on: "and" only a delay on a step
// upstream, "and not" only a step that is not upstream, "or" anything.
// Actions get timers too, and each of those ways occurs.
TEST(chart_generator, timers_delay_or_hasten_transitions_and_actions_without_stopping_the_loop)
{
    const std::string gt = generate_chart(300, 5, 600).gt;
    const std::regex transition(R"re(FR: \(([0-9, ]+)\) TO: \([0-9, ]+\) : "([^"]*)")re");
    const std::regex timer(R"((^|\(| and not | and | or )([0-9.]+m?s/)?X([0-9]+)(/[0-9.]+m?s)?(?=$| |\)))");
    std::set<std::string> ways;
    int transitions = 0;
    for (std::sregex_iterator t(gt.begin(), gt.end(), transition), e; t != e; ++t, ++transitions) {
        const std::set<std::string> upstream = numbers_in((*t)[1]);
        const std::string receptivity = (*t)[2];
        const std::ptrdiff_t steps_named = std::count(receptivity.begin(), receptivity.end(), 'X');
        EXPECT_EQ(std::distance(std::sregex_iterator(receptivity.begin(), receptivity.end(), timer), e), steps_named)
            << receptivity << ": a step variable of the generated receptivities is a timer's";
        for (std::sregex_iterator m(receptivity.begin(), receptivity.end(), timer); m != e; ++m) {
            const std::string way = (*m)[1], step = (*m)[3];
            ways.insert(way);
            SCOPED_TRACE(receptivity);
            EXPECT_NE(way, "(") << "a timer is never alone before an or";
            if (way == " and ") {
                EXPECT_TRUE(upstream.count(step) == 1 && (*m)[2].matched) << (*m)[0];
            } else if (way == " and not ") {
                EXPECT_EQ(upstream.count(step), 0u) << (*m)[0];
            }
        }
    }
    EXPECT_GT(transitions, 250);
    EXPECT_EQ(ways, (std::set<std::string>{" and ", " and not ", " or "}));
    for (const char* action : {R"re(S: ([0-9]+) .*"N" : "[0-9.]+m?s/X\1[/"])re",      // delayed
                               R"re(S: ([0-9]+) .*"N" : "not [0-9.]+m?s/X\1[/"])re"})  // time-limited
        EXPECT_TRUE(std::regex_search(gt, std::regex(action))) << action;
    EXPECT_EQ(generate_chart(300, 5).gt.find('/'), std::string::npos);
}

std::set<int> steps_of(const tpen_transition& t)
{
    std::set<int> all(t.pre);
    all.insert(t.post.begin(), t.post.end());
    return all;
}

// Steps are numbered forwards along each graph of a multi-graph chart, so a
// transition into a step no higher than one of its upstream steps is a loop.
bool forward(const tpen_transition& t)
{
    return *t.post.begin() > *t.pre.rbegin();
}

// Each step's graph, named by a step of it.
std::vector<int> graphs_of(const tpen_fichier& c)
{
    std::vector<int> graph(static_cast<std::size_t>(c.nbr_etapes()));
    std::iota(graph.begin(), graph.end(), 0);
    const auto root = [&graph](int s) {
        while (graph[static_cast<std::size_t>(s)] != s)
            s = graph[static_cast<std::size_t>(s)];
        return s;
    };
    for (const tpen_transition& t : c.table_transitions)
        for (int s : steps_of(t))
            graph[static_cast<std::size_t>(root(s))] = root(*t.pre.begin());
    for (int s = 0; s < c.nbr_etapes(); ++s)
        graph[static_cast<std::size_t>(s)] = root(s);
    return graph;
}

// The levels of each graph, in order: the steps that no forward transition
// spans (has steps on both sides of).
std::map<int, std::vector<int>> levels_of(const tpen_fichier& c)
{
    const std::vector<int> graph = graphs_of(c);
    std::map<int, std::vector<int>> levels;
    for (int s = 0; s < c.nbr_etapes(); ++s) {
        const bool spanned = std::any_of(c.table_transitions.begin(), c.table_transitions.end(), [s](const auto& t) {
            const std::set<int> all = steps_of(t);
            return forward(t) && *all.begin() < s && *all.rbegin() > s;
        });
        if (!spanned)
            levels[graph[static_cast<std::size_t>(s)]].push_back(s);
    }
    return levels;
}

// The shapes a multi-graph chart promises, read back from its file.
TEST(chart_generator, multi_graph_charts_have_the_shapes_layouts_find_hard_and_no_drawing)
{
    for (const auto& [steps, seed] : {std::pair{40, 1u}, {40, 2u}, {90, 3u}}) {
        SCOPED_TRACE(std::to_string(steps) + " steps, seed " + std::to_string(seed));
        const generated_chart g = generate_multi_graph_chart(steps, seed);
        ASSERT_FALSE(g.blif.empty()) << "the chart does not compile:\n" << g.gt;
        EXPECT_EQ(generate_multi_graph_chart(steps, seed).gt, g.gt);
        EXPECT_NE(generate_multi_graph_chart(steps, seed + 1).gt, g.gt);
        const read_result r = read_text("multi", g.gt);
        ASSERT_NE(r.chart, nullptr);
        const tpen_fichier& c = *r.chart;
        ASSERT_EQ(c.nbr_etapes(), steps);
        EXPECT_EQ(c.nbr_liens(), 0);
        int initial = 0, and_blocks = 0, choices = 0;
        for (const tpen_etape& e : c.table_etapes) {
            EXPECT_TRUE(e.x == 0 && e.y == 0) << "step " << e.nom;
            initial += e.type == tpen_etape::IS;
        }
        std::map<int, int> forward_out;  // by upstream step
        std::set<int> looped, self_looped;
        for (const tpen_transition& t : c.table_transitions) {
            EXPECT_TRUE(t.x == 0 && t.y == 0) << "transition " << t.numero;
            ASSERT_FALSE(t.pre.empty() || t.post.empty()) << "transition " << t.numero;
            if (t.pre == t.post && t.pre.size() == 1)
                self_looped.insert(*t.pre.begin());
            else if (!forward(t))
                looped.insert(t.post.begin(), t.post.end());
            and_blocks += t.post.size() > 1;
            forward_out[*t.pre.begin()] += forward(t);
        }
        for (const tpen_transition& t : c.table_transitions)
            if (t.pre.size() == 1 && t.post.size() == 1 && forward(t) && forward_out[*t.pre.begin()] > 1) {
                ++choices;
                EXPECT_GE(t.receptivite.size(), 30u) << t.receptivite;
                EXPECT_LE(t.receptivite.size(), 70u) << t.receptivite;
            }
        const std::map<int, std::vector<int>> levels = levels_of(c);
        EXPECT_GE(levels.size(), 2u) << "graphs";
        EXPECT_GT(initial, static_cast<int>(levels.size())) << "a graph with two initial steps";
        EXPECT_GT(and_blocks, 0);
        EXPECT_GT(choices, 0);
        for (const auto& [graph, in_graph] : levels) {
            EXPECT_EQ(self_looped.count(in_graph.back()), 1u) << "no self-loop on the last level " << in_graph.back();
            for (std::size_t k = 0; k + 1 < in_graph.size(); ++k)
                EXPECT_EQ(looped.count(in_graph[k]), 1u) << "no loop into level " << in_graph[k];
        }
    }
}

// Random inputs that the chart's assertions allow, and time passing
// between reactions: a chart with a timer per step still reaches all of
// them, which a timer that held a transition for good would prevent.
TEST(chart_generator, a_chart_with_timers_still_goes_round_its_loop)
{
    const int steps = 60;
    const generated_chart g = generate_chart(steps, 4, steps);
    const read_result r = read_text("generated_timed", g.gt);
    ASSERT_NE(r.chart, nullptr);
    blif_read automaton(blif_file(g.blif));
    ASSERT_NE(automaton.automaton(), nullptr);
    simulation sim(*automaton.automaton(), r.chart.get());
    testing::internal::CaptureStderr();
    sim.prepare();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(sim.timed());
    std::map<std::string, std::size_t> input;
    for (std::size_t k = 0; k < sim.join().inputs.size(); ++k)
        input[sim.join().inputs[k].name] = k;
    std::mt19937 rng(8);
    std::set<std::string> reached;
    long long date = 0;
    for (int k = 0; k < 5000 && reached.size() < steps; ++k, date += rng() % 3000) {
        sim.advance(date);
        for (const auto& [name, position] : input)
            sim.set_input(position, rng() % 10 < 4);
        if (sim.input(input["i1"]) == 1)
            sim.set_input(input["i2"], 0);
        if (sim.input(input["i3"]) == 0)
            sim.set_input(input["i4"], 0);
        sim.go(k == 0, 1);
        for (int s : sim.active_steps())
            reached.insert(sim.join().steps[static_cast<std::size_t>(s)].name);
    }
    EXPECT_EQ(reached.size(), static_cast<std::size_t>(steps));
}

}  // namespace
