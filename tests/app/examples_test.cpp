// Each bundled chart and its automaton must describe the same GRAFCET: the
// same signals, one exported activity output per step, the same reactions.
#include "../automaton/blif_read.h"
#include "chart_generator.h"
#include "parse_gt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <unistd.h>

namespace {

// Runs a chart by its own rules, independently of the automaton. It holds one BDD per transition
// for its receptivity and the set of active steps. That set starts as the steps of type IS.
struct chart_runner {
    const tpen_fichier& chart;
    bddpp_manager& m;
    std::vector<bdd> receptivities;
    std::set<int> active;

    chart_runner(const tpen_fichier& c, bddpp_manager& manager) : chart(c), m(manager)
    {
        for (int t = 0; t < static_cast<int>(chart.table_transitions.size()); ++t) {
            int error = 0;
            // Receptivities are parsed with the automaton's manager, so their variables index the
            // same vector the automaton reads.
            receptivities.push_back(m.Parse_expression(chart.receptivite_transition(t), error));
            EXPECT_EQ(error, 0) << chart.receptivite_transition(t);
        }
        for (int s = 0; s < chart.nbr_etapes(); ++s)
            if (chart.table_etapes[static_cast<std::size_t>(s)].type == tpen_etape::IS)
                active.insert(s);
    }

    // Fires every enabled transition at once; activation wins over deactivation.
    void react(const std::vector<int>& vector)
    {
        // Every transition is judged against the active set as it stood before the reaction. Steps
        // are removed and added only after the loop, so one firing cannot enable another within
        // the same reaction.
        std::set<int> left, entered;
        for (std::size_t t = 0; t < receptivities.size(); ++t) {
            const tpen_transition& tr = chart.table_transitions[t];
            // A transition is enabled when all its preceding steps are active and its receptivity
            // evaluates to 1. std::includes requires pre to be sorted like active.
            if (std::includes(active.begin(), active.end(), tr.pre.begin(), tr.pre.end()) &&
                m.Bdd_eval_for_literal(receptivities[t], vector) == 1) {
                left.insert(tr.pre.begin(), tr.pre.end());
                entered.insert(tr.post.begin(), tr.post.end());
            }
        }
        // Erasing before inserting keeps a step active when it is both left and entered, as with a
        // transition from step 2 back to step 2.
        for (int s : left)
            active.erase(s);
        active.insert(entered.begin(), entered.end());
    }

    // Only actions whose condition is exactly "1" count; actions under any other condition do not
    // drive the output here.
    bool drives(int output) const
    {
        for (int s : active)
            for (const tpen_action& a : chart.table_etapes[static_cast<std::size_t>(s)].actions)
                if (a.ident_output == output && a.condition == "1")
                    return true;
        return false;
    }
};

// Gathers n names into a set, so charts and automata compare regardless of order.
std::set<std::string> names(int n, const std::function<std::string(int)>& name)
{
    std::set<std::string> all;
    for (int i = 0; i < n; ++i)
        all.insert(name(i));
    return all;
}

}

namespace {

// Reads a pair and runs 200 random reactions through the automaton and
// through the chart's own semantics, comparing steps and outputs.
void expect_agreement(const std::string& chart_file, const std::string& automaton_file, std::mt19937& rng)
{
    // A null chart stops this pair through the ASSERT, which returns from the function.
    const std::unique_ptr<tpen_fichier> chart = parse_gt_chart(chart_file);
    ASSERT_NE(chart, nullptr);
    // The automaton's standard error output is captured so that it stays out of the test log; it
    // is discarded after the loop.
    testing::internal::CaptureStderr();
    blif_read r(automaton_file);
    ASSERT_EQ(r.code, 0);
    b_automaton& a = *r.automaton();
    // The equations are sorted before any reaction is evaluated.
    a.sort();

    EXPECT_EQ(names(chart->nbr_inputs(), [&](int i) { return chart->nom_input(i); }),
              names(a.nb_inputs(), [&](int i) { return a.nom_input(i); }));
    std::set<std::string> actions, exported;
    // Outputs prefixed EXPORTED_ are step activities; the rest must match the chart's outputs
    // exactly.
    for (int o = 0; o < a.nb_outputs(); ++o)
        (a.nom_output(o).starts_with("EXPORTED_") ? exported : actions).insert(a.nom_output(o));
    EXPECT_EQ(names(chart->nbr_outputs(), [&](int o) { return chart->nom_output(o); }), actions);
    // Each step must export exactly one activity output, named EXPORTED_ZX followed by the step's
    // name.
    EXPECT_EQ(names(chart->nbr_etapes(), [&](int s) { return "EXPORTED_ZX" + chart->table_etapes[s].nom; }),
              exported);

    bddpp_manager& m = *a.wood_associee()->manager();
    chart_runner runner(*chart, m);
    // Both vectors cover every BDD variable and are indexed by the manager's variable index, not
    // by input order.
    std::vector<int> current(static_cast<std::size_t>(a.wood_associee()->Nb_bdd_vars())), next(current.size());
    a.etat_init(current.data());
    for (int reaction = 0; reaction < 200; ++reaction) {
        for (int i = 0; i < a.nb_inputs(); ++i)
            current[static_cast<std::size_t>(m.Index_var_by_name(a.nom_input(i)))] = static_cast<int>(rng() % 2);
        // The chart reacts on the same inputs as the automaton, and then the new steps and outputs
        // of both are compared.
        runner.react(current);
        // Report flag 0: a failed evaluation shows no message and is caught only through the
        // return value.
        ASSERT_EQ(a.evaluation_etat_suivant(current.data(), 0, next.data()), 1);
        for (int s = 0; s < chart->nbr_etapes(); ++s)
            ASSERT_EQ(next[static_cast<std::size_t>(m.Index_var_by_name("EXPORTED_ZX" + chart->table_etapes[s].nom))],
                      runner.active.count(s))
                << "step " << s << " reaction " << reaction;
        for (int o = 0; o < chart->nbr_outputs(); ++o)
            ASSERT_EQ(next[static_cast<std::size_t>(m.Index_var_by_name(chart->nom_output(o)))], runner.drives(o))
                << chart->nom_output(o) << " reaction " << reaction;
        // The automaton's next vector becomes current, while the runner keeps its own active set.
        // Any divergence therefore shows in the following reactions.
        current = next;
    }
    testing::internal::GetCapturedStderr();
}

}

TEST(examples, chart_and_automaton_agree)
{
    // A fixed seed makes every run draw the same inputs.
    std::mt19937 rng(5);
    for (const char* name : {"toggle", "parallel", "choice"}) {
        SCOPED_TRACE(name);
        // The chart is copied to a temporary path named with the process id; the automaton is read
        // in place from the examples folder.
        const std::string chart_path = testing::TempDir() + std::to_string(getpid()) + "_example_" + name + ".gt";
        std::filesystem::copy_file(examples_dir() + "/" + name + ".gt", chart_path,
                                   std::filesystem::copy_options::overwrite_existing);
        expect_agreement(chart_path, examples_dir() + "/" + name + ".blif", rng);
    }
}

TEST(examples, generated_charts_agree_with_their_automata)
{
    std::mt19937 rng(9);
    for (const auto& [steps, seed] : {std::pair{1, 1u}, {7, 2u}, {40, 3u}, {90, 4u}}) {
        SCOPED_TRACE(std::to_string(steps) + " steps, seed " + std::to_string(seed));
        const generated_chart g = generate_chart(steps, seed);
        // Generating twice from one seed must give the same automaton, so the pairs checked are
        // reproducible.
        EXPECT_EQ(generate_chart(steps, seed).blif, g.blif) << "the same seed gives the same files";
        const std::string base = testing::TempDir() + std::to_string(getpid()) + "_generated_" + std::to_string(steps);
        std::ofstream(base + ".gt") << g.gt;
        std::ofstream(base + ".blif") << g.blif;
        expect_agreement(base + ".gt", base + ".blif", rng);
    }
}

TEST(examples, generated_receptivities_can_hold_under_the_assertions)
{
    // A large generated chart checks that no receptivity contradicts the global assertion.
    const generated_chart g = generate_chart(3000, 11);
    const std::string path = testing::TempDir() + std::to_string(getpid()) + "_generated_3000.gt";
    std::ofstream(path) << g.gt;
    const std::unique_ptr<tpen_fichier> chart = parse_gt_chart(path);
    ASSERT_NE(chart, nullptr);
    bddpp_manager m;
    for (int i = 0; i < chart->nbr_inputs(); ++i)
        m.New_var_last(chart->nom_input(i));
    for (int t = 0; t < static_cast<int>(chart->table_transitions.size()); ++t) {
        int error = 0;
        // If the conjunction were the zero BDD, the transition could never fire while the
        // assertion holds.
        const std::string text =
            std::string("(").append(chart->receptivite_transition(t)).append(") and ").append(chart->assertion_globale());
        EXPECT_FALSE(m.Bdd_is_zero_tautologic(m.Parse_expression(text, error))) << text;
        EXPECT_EQ(error, 0) << text;
    }
}
