/*
 * Tests the automaton built from BLIF text. It covers the layout of its variables and names, its
 * initial state, and step-by-step reactions of the bundled examples. It also covers how failed
 * evaluations, combinational loops and empty models are reported, and how assertions are replaced
 * and checked. Messages meant for the user are collected through a scoped message sink. The
 * automaton's standard error output is caught with gtest's capture, to be discarded or matched.
 */
#include "blif_read.h"
#include "message_sink.h"
#include "reaction.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The value 2 marks an unknown signal, as the initial state and failed evaluations show.
struct reaction_case {
    std::vector<int> inputs;  // in automaton input order
    std::vector<int> state;   // expected current state after the reaction
    std::vector<int> outputs; // expected outputs
};

// Runs the reactions from the initial state, the inputs of each written
// over the input positions as the window does.
void run(b_automaton& a, const std::vector<reaction_case>& cases)
{
    // The variable vector holds ns state bits, then ns next-state bits, then ni inputs, then no
    // outputs.
    const int ns = a.nb_state_vars(), ni = a.nb_inputs(), no = a.nb_outputs();
    std::vector<int> current(static_cast<std::size_t>(a.wood_associee()->Nb_bdd_vars()));
    std::vector<int> next(current.size());
    a.etat_init(current.data());
    testing::internal::CaptureStderr();
    for (std::size_t r = 0; r < cases.size(); ++r) {
        for (int i = 0; i < ni; ++i)
            current[static_cast<std::size_t>(2 * ns + i)] = cases[r].inputs[static_cast<std::size_t>(i)];
        // Report flag 1, so a failure would also be shown through the sink.
        ASSERT_EQ(a.evaluation_etat_suivant(current.data(), 1, next.data()), 1) << "reaction " << r;
        // The first ns entries of next hold the new state, so copying next into current advances
        // the automaton.
        ASSERT_EQ(std::vector<int>(next.begin(), next.begin() + ns), cases[r].state) << "reaction " << r;
        ASSERT_EQ(std::vector<int>(next.begin() + 2 * ns + ni, next.begin() + 2 * ns + ni + no), cases[r].outputs)
            << "reaction " << r;
        current = next;
    }
    testing::internal::GetCapturedStderr();
}

}

TEST(b_automaton, layout_names_and_initial_state)
{
    // Each latch gives a next-state name, a state name and an initial value. The inputs are
    // declared as b a B, and the checks below show their stored order.
    blif_read r(blif_file(".model m\n.inputs b a B\n.outputs y\n.latch n1 s1 1\n.latch n0 s0 0\n"
                          ".names s0 a y\n11 1\n.names B n1\n1 1\n.names b n0\n1 1\n.end\n"));
    ASSERT_EQ(r.code, 0);
    b_automaton& a = *r.automaton();
    // 2 state + 2 next-state + 3 inputs + 1 output = 8 variables.
    EXPECT_EQ(a.wood_associee()->Nb_bdd_vars(), 8);
    // State variables keep latch order, so s1 comes first.
    EXPECT_EQ(a.nom_state_var(0), "s1");
    EXPECT_EQ(a.nom_state_var(1), "s0");
    // Inputs come out as B, a, b, consistent with byte order rather than declaration order.
    EXPECT_EQ(a.nom_input(0), "B");
    EXPECT_EQ(a.nom_input(1), "a");
    EXPECT_EQ(a.nom_input(2), "b");
    EXPECT_EQ(a.nom_output(0), "y");
    // The automaton's own names, not copies.
    EXPECT_EQ(&a.nom_state_var(1), &a.nom_state_var(1));
    EXPECT_EQ(&a.nom_input(2), &a.nom_input(2));
    EXPECT_EQ(&a.nom_output(0), &a.nom_output(0));
    bddpp_manager& m = *a.wood_associee()->manager();
    // n1 is at 2, right after the two state variables; B, the first input, is at 2 + 2 = 4; y, the
    // only output, is last at 7.
    EXPECT_EQ(m.Index_var_by_name("n1"), 2);
    EXPECT_EQ(m.Index_var_by_name("B"), 4);
    EXPECT_EQ(m.Index_var_by_name("y"), 7);
    int v[8];
    EXPECT_EQ(a.etat_init(v), 8);
    // etat_init returns the vector length. It sets each state to its latch's initial value (s1 to
    // 1, s0 to 0) and every other variable to 2.
    EXPECT_EQ(std::vector<int>(v, v + 8), (std::vector<int>{1, 0, 2, 2, 2, 2, 2, 2}));
    // Next-state and output equations carry type 1.
    EXPECT_EQ(a.wood_associee()->Exp_table()[7]->type, 1);
    EXPECT_EQ(a.wood_associee()->Exp_table()[2]->type, 1);

    testing::internal::CaptureStderr();
    // Each out-of-range index gives "?" and one line on standard error, matched below in call
    // order.
    EXPECT_EQ(a.nom_output(a.nb_outputs()), "?");
    EXPECT_EQ(a.nom_input(-1), "?");
    EXPECT_EQ(a.nom_state_var(2), "?");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "dans b_automaton::nom_output() : indice hors limite !\n"
              "dans b_automaton::nom_input() : indice hors limite !\n"
              "dans b_automaton::nom_state_var() : indice hors limite !\n");
}

TEST(b_automaton, examples_react_as_their_charts)
{
    {
        // Each example runs from its initial state; the comment gives the order its input, state
        // and output vectors follow.
        blif_read r(examples_dir() + "/toggle.blif");
        ASSERT_EQ(r.code, 0);
        // inputs: a; state X0 X1; outputs EXPORTED_ZX0 EXPORTED_ZX1 lamp
        run(*r.automaton(), {{{0}, {1, 0}, {1, 0, 0}},
                             {{1}, {0, 1}, {0, 1, 1}},
                             {{0}, {0, 1}, {0, 1, 1}},
                             {{1}, {1, 0}, {1, 0, 0}}});
    }
    {
        blif_read r(examples_dir() + "/parallel.blif");
        ASSERT_EQ(r.code, 0);
        // inputs: b c d go; state X0..X4; outputs EXPORTED_ZX0..4 motor valve
        run(*r.automaton(), {{{0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0}},
                             {{1, 0, 1, 1}, {0, 1, 1, 0, 0}, {0, 1, 1, 0, 0, 1, 1}},
                             {{1, 0, 1, 0}, {0, 0, 1, 1, 0}, {0, 0, 1, 1, 0, 0, 1}},
                             {{0, 0, 1, 0}, {0, 0, 1, 1, 0}, {0, 0, 1, 1, 0, 0, 1}},
                             {{0, 1, 1, 0}, {0, 0, 0, 1, 1}, {0, 0, 0, 1, 1, 0, 0}},
                             {{0, 0, 1, 0}, {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0}}});
    }
    {
        blif_read r(examples_dir() + "/choice.blif");
        ASSERT_EQ(r.code, 0);
        // inputs: a b c; state X0 X1 X2; outputs EXPORTED_ZX0..2 left right
        run(*r.automaton(), {{{0, 0, 0}, {1, 0, 0}, {1, 0, 0, 0, 0}},
                             {{1, 1, 0}, {0, 1, 0}, {0, 1, 0, 1, 0}},
                             {{0, 0, 1}, {1, 0, 0}, {1, 0, 0, 0, 0}},
                             {{0, 1, 0}, {0, 0, 1}, {0, 0, 1, 0, 1}},
                             {{1, 0, 1}, {1, 0, 0}, {1, 0, 0, 0, 0}}});
    }
}

TEST(b_automaton, reaction_failures_report_what_is_unknown)
{
    // z reads the undeclared signal u, which no equation defines.
    blif_read r(blif_file(".model m\n.inputs a b\n.outputs z\n.names a u z\n11 1\n.end\n"));
    ASSERT_EQ(r.code, 0);
    b_automaton& a = *r.automaton();
    std::vector<int> current(static_cast<std::size_t>(a.wood_associee()->Nb_bdd_vars())), next(current.size());
    a.etat_init(current.data());
    // With a at 1, z still depends on u, which no equation defines.
    current[0] = 1;  // a
    current[1] = 0;  // b
    std::vector<std::string> shown;
    tq5::scoped_message_sink capture([&](tq5::message_kind, std::string_view t) { shown.emplace_back(t); });
    testing::internal::CaptureStderr();
    // The evaluation returns 0, leaves z at 2, and with report 1 sends exactly one message to the
    // sink.
    EXPECT_EQ(a.evaluation_etat_suivant(current.data(), 1, next.data()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "APPEL methode evaluation_etat_suivant() \n");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "ERROR IN EVALUATION: \n\n because the variable z  depends on a.!b\n\n and I don't know how to "
                        "evaluate it!\n");
    EXPECT_EQ(next[2], 2);  // z
    // Without report, nothing is shown.
    shown.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(a.evaluation_etat_suivant(current.data(), 0, next.data()), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(shown.empty());
}

TEST(b_automaton, combinational_loop_fails_instead_of_computing)
{
    // y reads w and w reads y, so neither can be evaluated first.
    blif_read r(blif_file(".model m\n.inputs a\n.outputs y\n.names a w y\n11 1\n.names y w\n1 1\n.end\n"));
    ASSERT_EQ(r.code, 0);
    b_automaton& a = *r.automaton();
    testing::internal::CaptureStderr();
    // sort still returns a list, {1, 2} here, and writes statistics to standard error before and
    // after its date computation.
    EXPECT_EQ(a.sort(), (std::list<long>{1, 2}));
    const std::string dumps = testing::internal::GetCapturedStderr();
    EXPECT_EQ(dumps.rfind("avant appel de compute_dates()\nwood Bddexpression statistics:", 0), 0u);
    EXPECT_NE(dumps.find("apres appel de compute_dates()\n"), std::string::npos);
    std::vector<int> current(static_cast<std::size_t>(a.wood_associee()->Nb_bdd_vars())), next(current.size());
    a.etat_init(current.data());
    current[0] = 1;
    tq5::scoped_message_sink quiet([](tq5::message_kind, std::string_view) {});
    testing::internal::CaptureStderr();
    // The evaluation returns 0 rather than a value computed through the loop. The silent sink
    // keeps its message away from the user.
    EXPECT_EQ(a.evaluation_etat_suivant(current.data(), 1, next.data()), 0);
    testing::internal::GetCapturedStderr();
}

// A loop and an empty model keep their behaviour, but the start of the
// reactions says at once, on standard error and in an alert, what is wrong.
TEST(reaction, start_up_names_a_loop_or_an_empty_model)
{
    // A model with a loop, a model that defines no signal, and a sound model that must warn of
    // nothing.
    const struct {
        std::string text;
        std::string warning;
    } cases[] = {
        {".model m\n.inputs a\n.outputs y\n.names a w y\n11 1\n.names y w\n1 1\n.end\n",
         "WARNING: combinational loop through the signals: y w"},
        {".model m\n.inputs a b\n.end\n", "WARNING: the model is empty: it defines no signal"},
        {".model m\n.inputs a\n.outputs y\n.names a y\n1 1\n.end\n", ""},
    };
    for (const auto& c : cases) {
        // Reading happens under its own capture, so only what the reaction constructor prints is
        // checked.
        testing::internal::CaptureStderr();
        blif_read r(blif_file(c.text));
        ASSERT_EQ(r.code, 0);
        testing::internal::GetCapturedStderr();
        std::vector<std::string> alerts;
        tq5::scoped_message_sink capture([&](tq5::message_kind, std::string_view t) { alerts.emplace_back(t); });
        testing::internal::CaptureStderr();
        // Building the reaction engine emits the warning: once to the sink, and as the last line
        // of standard error.
        const reaction engine(*r.automaton());
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.warning.empty()) {
            EXPECT_TRUE(alerts.empty()) << c.text;
            EXPECT_EQ(err.find("WARNING"), std::string::npos) << c.text;
        } else {
            EXPECT_EQ(alerts, std::vector<std::string>{c.warning}) << c.text;
            EXPECT_TRUE(err.ends_with(c.warning + "\n")) << c.text;
        }
    }
}

TEST(b_automaton, empty_order_and_assertions)
{
    // Inputs and no equations: evaluation fails, and the sorting error is the first message shown.
    blif_read r(blif_file(".model m\n.inputs a b\n.end\n"));
    ASSERT_EQ(r.code, 0);
    b_automaton& a = *r.automaton();
    // Two entries are enough because this model has only the inputs a and b.
    int v[2] = {1, 0}, next[2];
    std::vector<std::string> shown;
    tq5::scoped_message_sink capture([&](tq5::message_kind k, std::string_view t) {
        shown.push_back((k == tq5::message_kind::alert ? "alert: " : "box: ") + std::string(t));
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(a.evaluation_etat_suivant(v, 1, next), 0);
    EXPECT_EQ(a.verifie_assertion(v), 1);  // the constant 1 from the reader
    // verifie_assertion gives 1 when the assertion holds, 0 when it fails and 2 when it rests on
    // an unknown input. not (a and b) holds at a = 1, b = 0, fails once b is 1, and gives 2 while
    // b is 2.
    a.change_assertion("not (a and b)");
    EXPECT_EQ(a.verifie_assertion(v), 1);
    v[1] = 1;
    EXPECT_EQ(a.verifie_assertion(v), 0);
    v[1] = 2;
    EXPECT_EQ(a.verifie_assertion(v), 2);
    // Both texts must hold together: a and not b gives 2 while b is 2, and 1 once b is 0.
    a.change_assertions({"a", "not b"});
    EXPECT_EQ(a.verifie_assertion(v), 2);
    v[1] = 0;
    EXPECT_EQ(a.verifie_assertion(v), 1);
    const struct {
        const char* text;
        const char* reason;
    } refused[] = {
        {"a / b", "/ char detection!"},
        {"(a", "bad parenthesing!"},
        {"", "the expression is empty"},
        {"a +", "syntax error"},
        {"zz", "parsing error in expression: name \"zz\" not identificated ..."},
    };
    // An unreadable text makes change_assertions return a line naming its 1-based position and the
    // reason. The assertion is then left as the constant one, so nothing is checked.
    for (const auto& r : refused) {
        EXPECT_EQ(a.change_assertions({"a", r.text}),
                  std::string("assertion 2 \"") + r.text + "\" cannot be read (" + r.reason + "): no assertion is checked");
        EXPECT_EQ(a.assertion(), a.wood_associee()->manager()->Bdd_one()) << r.text;
    }
    // An accepted list gives an empty string.
    EXPECT_EQ(a.change_assertions({"a"}), "");
    // 10000 nested parentheses exceed the nesting limit of 100. The echoed text is cut to 80
    // characters followed by ...
    const std::string deep = std::string(10000, '(') + "a" + std::string(10000, ')');
    a.change_assertions({deep});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error in parsing assertion ...\nassertion 1 \"" + std::string(80, '(') +
                       "...\": parsing error in expression: nested more than 100 levels\n"),
              std::string::npos);
    EXPECT_NE(err.find("Error in parsing assertion ...\nassertion 2 \"zz\": parsing error in expression: name \"zz\""),
              std::string::npos);
    EXPECT_NE(err.find("PARSING ERROR about expression: \"a / b\": / char detection!\nError in parsing assertion ...\n"),
              std::string::npos);
    EXPECT_NE(err.find("PARSING ERROR about expression: \"" + std::string(80, '(') + "...\"\n"), std::string::npos);
    EXPECT_EQ(err.find(std::string(81, '(')), std::string::npos) << "no echo longer than 80 characters";
    // The first message is the sorting failure from the evaluation above, shown as a box.
    EXPECT_EQ(shown.front(), "box: ERROR IN SORTING EQUATIONS ... ");
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const std::string& t) { return t.starts_with("alert: "); }), 0)
        << "the refusal joins the summary of what does not match; no box of its own";
}
