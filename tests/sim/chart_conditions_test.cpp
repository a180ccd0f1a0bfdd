/*
 * Tests chart_conditions, which is built from a chart read by read_text. It answers which
 * transitions are firable and which actions are on, given input values, step activities and timer
 * values, where 0 and 1 are known and 2 is unknown. A receptivity it cannot read, or one that
 * names an input the chart lacks, is listed in refusals(), and its transition is never reported
 * firable. Timers written in receptivities and actions become their own variables. They are listed
 * once each in timer_names, and each receptivity and action refers to them by index.
 */
#include "chart_conditions.h"

#include "../chart/gt_read.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Step 1 drives lamp (N), flash (P) and horn (N, when b and X2); transition
// 2 names an input the chart lacks, transition 3 has a priority prefix.
std::unique_ptr<tpen_fichier> chart(const std::string& receptivity_2 = "q")
{
    // receptivity_2 is spliced into transition 2's text; its default "q" is not an input, which
    // gives exactly one refusal.
    return read_text("conditions", R"(Name: conditions
Input: "a" : event "b" : bool EndInput:
Output: "lamp" : bool "flash" : bool "horn" : bool EndOutput:
Step:
IS: 0 3 2
NS: 1 3 6 Action: 0 "N" : "1" 1 "P" : "1" 2 "N" : "b and X2" EndAction:
NS: 2 9 6
EndStep:
Transition:
0 3 4 FR: (0) TO: (1) : "a",
1 6 8 FR: (1) TO: (2) : " b ",
2 9 8 FR: (2) TO: (0) : ")" + receptivity_2 + R"(",
3 3 8 FR: (1) TO: (0) : "<2> not b"
EndTransition:
Link: EndLinkTable:
Assertion: EndAssertion:
)").chart;
}

}

TEST(chart_conditions, a_deep_receptivity_is_refused_with_its_first_80_characters)
{
    // 10,000 opening brackets around "a" go past the nesting limit of 100; the refusal quotes only
    // the first 80 characters, followed by "...".
    const auto c = chart(std::string(10000, '(') + "a" + std::string(10000, ')'));
    ASSERT_NE(c, nullptr);
    chart_conditions conditions(*c);
    ASSERT_EQ(conditions.refusals().size(), 1u);
    EXPECT_EQ(conditions.refusals()[0], "transition 2: receptivity \"" + std::string(80, '(') +
                                            "...\" refused (parsing error in expression: nested more than 100 levels): "
                                            "it is never shown firable");
}

TEST(chart_conditions, firable_needs_every_upstream_step_and_a_certain_receptivity)
{
    const auto c = chart();
    ASSERT_NE(c, nullptr);
    chart_conditions conditions(*c);
    ASSERT_EQ(conditions.refusals().size(), 1u);
    EXPECT_NE(conditions.refusals()[0].find("transition 2: receptivity \"q\" refused"), std::string::npos)
        << conditions.refusals()[0];
    // inputs give a and b in declaration order, steps give the activity of steps 0 to 2, and
    // firable holds one flag for each of transitions 0 to 3. In row four, step 1 is active and b
    // is 0, so only transition 3 ("not b") holds. The last row sets b to 1, but step 1 has
    // activity 2, so nothing is firable.
    const struct {
        std::vector<int> inputs, steps;
        std::vector<bool> firable;
    } cases[] = {
        {{1, 0}, {1, 0, 0}, {true, false, false, false}},
        {{0, 0}, {1, 0, 0}, {false, false, false, false}},
        {{2, 0}, {1, 0, 0}, {false, false, false, false}},  // unknown is not true
        {{0, 0}, {0, 1, 0}, {false, false, false, true}},
        {{0, 1}, {0, 1, 0}, {false, true, false, false}},
        {{1, 1}, {0, 0, 1}, {false, false, false, false}},  // "q" is never firable
        {{1, 1}, {0, 2, 0}, {false, false, false, false}},  // nor a step of unknown activity
    };
    // The third argument holds the timer values, empty here because this chart has no timers.
    for (const auto& k : cases)
        EXPECT_EQ(conditions.firable(k.inputs, k.steps, {}), k.firable)
            << "inputs " << k.inputs[0] << k.inputs[1] << " steps " << k.steps[0] << k.steps[1] << k.steps[2];
}

TEST(chart_conditions, actions_are_on_after_the_reaction_p_only_when_the_step_was_entered)
{
    const auto c = chart();
    ASSERT_NE(c, nullptr);
    chart_conditions conditions(*c);
    using on = std::vector<std::vector<bool>>;
    // before and after are the step activities on each side of the reaction. expected holds one
    // list of action flags per step; steps 0 and 2 have no actions, so they are empty. For step 1
    // the flags are lamp (N), flash (P) and horn (N, "b and X2"). In row three X2 is active only
    // before the reaction, so the horn is off: X2 is read in the situation reached.
    const struct {
        std::vector<int> inputs, before, after;
        on expected;
    } cases[] = {
        {{1, 0}, {1, 0, 0}, {0, 1, 0}, {{}, {true, true, false}, {}}},    // step 1 entered
        {{0, 0}, {0, 1, 0}, {0, 1, 0}, {{}, {true, false, false}, {}}},   // stays: no pulse
        {{0, 1}, {0, 1, 1}, {0, 1, 0}, {{}, {true, false, false}, {}}},  // X2 only before the reaction
        {{0, 1}, {0, 1, 0}, {0, 1, 1}, {{}, {true, false, true}, {}}},    // b and X2 in the situation reached
        {{0, 0}, {0, 1, 0}, {1, 0, 0}, {{}, {false, false, false}, {}}},  // left
    };
    for (const auto& k : cases)
        EXPECT_EQ(conditions.actions_on(k.inputs, k.before, k.after, {}), k.expected)
            << "before " << k.before[0] << k.before[1] << k.before[2] << " after " << k.after[0] << k.after[1]
            << k.after[2];
}

// Inputs a0 … a19 declared before b0 … b19 and one receptivity pairing them:
// its function is exponential in the declaration order. The conditions are
// read at once all the same, and answer exactly for certain inputs.
TEST(chart_conditions, a_receptivity_exponential_in_the_declaration_order_is_read_at_once)
{
    // Inputs a0 to a19 take indices 0 to 19 and b0 to b19 take 20 to 39, so b7 is at index 27.
    constexpr int pairs = 20;
    std::string inputs, receptivity;
    for (char side : {'a', 'b'})
        for (int k = 0; k < pairs; ++k)
            inputs += std::string(" \"") + side + std::to_string(k) + "\" : bool";
    for (int k = 0; k < pairs; ++k)
        receptivity += (k ? " or (a" : "(a") + std::to_string(k) + " and b" + std::to_string(k) + ")";
    const auto c = read_text("pairs", "Name: pairs\nInput:" + inputs + " EndInput:\nOutput: EndOutput:\nStep:\nIS: 0 3 2\n" +
                                          "NS: 1 3 6\nEndStep:\nTransition:\n0 3 4 FR: (0) TO: (1) : \"" + receptivity +
                                          "\"\nEndTransition:\nLink: EndLinkTable:\nAssertion: EndAssertion:\n")
                       .chart;
    ASSERT_NE(c, nullptr);
    const auto start = std::chrono::steady_clock::now();
    chart_conditions conditions(*c);
    // Reading the conditions must take under two seconds, even with 20 pairs in the wrong
    // declaration order.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(conditions.refusals().empty());
    std::vector<int> values(2 * pairs, 0);
    const std::vector<int> steps{1, 0};
    EXPECT_EQ(conditions.firable(values, steps, {}), std::vector<bool>{false});
    values[7] = 1;  // a7
    EXPECT_EQ(conditions.firable(values, steps, {}), std::vector<bool>{false});
    values[pairs + 7] = 1;  // b7
    EXPECT_EQ(conditions.firable(values, steps, {}), std::vector<bool>{true});
    // With a7 unknown the pair a7 and b7 is no longer certain, so the transition is not reported
    // firable.
    values[7] = 2;  // a7 unknown: not certainly firable
    EXPECT_EQ(conditions.firable(values, steps, {}), std::vector<bool>{false});
}

// Timers are variables of their own, read as the clock gives them; a text
// names the timers whose time left the window shows beside it.
TEST(chart_conditions, timers_are_read_as_given_and_named_by_their_inputs)
{
    const auto c = read_text("timers", R"(Name: timers
Input: "a" : bool EndInput:
Output: "lamp" : bool EndOutput:
Step:
IS: 0 3 2 Action: 0 "N" : "not 4s / X0 and X0/1s" EndAction:
NS: 1 3 6
EndStep:
Transition:
0 3 4 FR: (0) TO: (1) : "a and 2.5s/X0",
1 3 8 FR: (1) TO: (0) : "1s/X1/250ms or 4s/X0"
EndTransition:
Link: EndLinkTable:
Assertion: EndAssertion:
)").chart;
    ASSERT_NE(c, nullptr);
    chart_conditions conditions(*c);
    EXPECT_TRUE(conditions.refusals().empty());
    // Names read as @t, the delay before the step, @ the step, @ the delay after it, in
    // milliseconds. "1s/X1/250ms" gives 1000, X1 and 250, and "X0/1s" gives 0, X0 and 1000. The
    // action's "4s/X0" reuses index 2 rather than adding a new name.
    const std::vector<std::string> names{"@t2500@X0@0", "@t1000@X1@250", "@t4000@X0@0", "@t0@X0@1000"};
    EXPECT_EQ(conditions.timer_names(), names);
    EXPECT_EQ(std::vector<int>(conditions.action_timers(0, 0).begin(), conditions.action_timers(0, 0).end()),
              (std::vector<int>{2, 3}));
    EXPECT_EQ(std::vector<int>(conditions.receptivity_timers(1).begin(), conditions.receptivity_timers(1).end()),
              (std::vector<int>{1, 2}));
    const std::vector<int> steps{1, 0}, input{1};
    // Values follow timer_names. With a at 1 and step 0 active, transition 0 is firable only when
    // timer 0 ("2.5s/X0") is 1, and not when it is 0 or 2.
    EXPECT_EQ(conditions.firable(input, steps, std::vector<int>{0, 0, 0, 0}), (std::vector<bool>{false, false}));
    EXPECT_EQ(conditions.firable(input, steps, std::vector<int>{1, 0, 0, 0}), (std::vector<bool>{true, false}));
    EXPECT_EQ(conditions.firable(input, steps, std::vector<int>{2, 0, 0, 0}), (std::vector<bool>{false, false}));
    // The action is "not 4s/X0 and X0/1s", which uses timers 2 and 3. With 2 at 0 and 3 at 1 it is
    // on; setting timer 2 to 1 turns it off.
    EXPECT_EQ(conditions.actions_on(input, steps, steps, std::vector<int>{0, 0, 0, 1}),
              (std::vector<std::vector<bool>>{{true}, {}}));
    EXPECT_EQ(conditions.actions_on(input, steps, steps, std::vector<int>{0, 0, 1, 1}),
              (std::vector<std::vector<bool>>{{false}, {}}));
}
