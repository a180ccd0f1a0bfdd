// Time through the simulation: charts with timer atoms compiled as
// tq5-compile compiles them, reacting at the dates the clock computes.
#include "simulation.h"

#include "../automaton/blif_read.h"
#include "../chart/gt_read.h"
#include "chart_compiler.h"

#include <gtest/gtest.h>

namespace {

// Step 1 is entered on a and left after 3 s for step 2, or at once on b;
// step 2 waits until 2 s after step 1 was left. lamp is on at step 0 from
// 1 s into a run of step 1 that lasted 1 s, for 5 s after it.
const char* const crossing = R"(Name: timed
Input: "a" : event "b" : bool EndInput:
Output: "lamp" : bool EndOutput:
Step:
IS: 0 3 2 Action: 0 "N" : "1s/X1/5s" EndAction:
NS: 1 3 6
NS: 2 3 10
EndStep:
Transition:
0 3 4 FR: (0) TO: (1) : "a",
1 3 8 FR: (1) TO: (2) : "3s/X1",
2 3 12 FR: (2) TO: (0) : "not X1/2s",
3 6 8 FR: (1) TO: (0) : "b"
EndTransition:
Link: EndLinkTable:
Assertion: EndAssertion:
)";

struct timed_chart {
    std::unique_ptr<tpen_fichier> chart;
    std::unique_ptr<blif_read> automaton;
    std::unique_ptr<simulation> sim;

    explicit timed_chart(std::string_view text)
    {
        // Test processes run side by side: each reads its own file.
        chart = read_text(testing::UnitTest::GetInstance()->current_test_info()->name(), text).chart;
        EXPECT_NE(chart, nullptr);
        const compiled_chart c = compile_chart(*chart, "timed.gt");
        EXPECT_TRUE(c.ok) << (c.errors.empty() ? "" : c.errors[0]);
        automaton = std::make_unique<blif_read>(blif_file(c.blif));
        EXPECT_NE(automaton->automaton(), nullptr);
        sim = std::make_unique<simulation>(*automaton->automaton(), chart.get());
        testing::internal::CaptureStderr();
        sim->prepare();
        testing::internal::GetCapturedStderr();
    }

    // One reaction at `date` with the input k given, if any; the active steps after it.
    std::string go_at(long long date, int input = -1, bool init = false)
    {
        sim->advance(date);
        if (input >= 0)
            sim->set_input(static_cast<std::size_t>(input), 1);
        sim->go(init, 1);
        std::string steps;
        for (int s : sim->active_steps())
            steps += (steps.empty() ? "" : " ") + sim->join().steps[static_cast<std::size_t>(s)].name;
        return steps;
    }

    long long next() { return sim->next_timer_change().value_or(-1); }
};

}

TEST(timer_clock, a_delay_counts_from_the_reaction_that_entered_the_step_and_a_hold_from_the_one_that_left_it)
{
    timed_chart t(crossing);
    ASSERT_TRUE(t.sim->timed());
    EXPECT_EQ(t.go_at(0, -1, true), "0");
    EXPECT_EQ(t.next(), -1) << "nothing counts while step 1 never ran";
    EXPECT_EQ(t.go_at(1000, 0), "1");
    EXPECT_EQ(t.next(), 2000) << "1s/X1/5s rises first";
    EXPECT_EQ(*t.sim->receptivity_time_left(1), 3000);
    EXPECT_EQ(t.go_at(3999), "1");
    EXPECT_EQ(*t.sim->receptivity_time_left(1), 1);
    EXPECT_EQ(t.next(), 4000);
    EXPECT_EQ(t.go_at(4000), "2") << "3s/X1 read before the reaction at 4 s";
    EXPECT_EQ(t.next(), 6000) << "X1/2s ends 2 s after step 1 was left";
    EXPECT_EQ(t.go_at(5999), "2");
    const int lamp = t.sim->join().shown_outputs[0];
    EXPECT_EQ(t.go_at(6000), "0");
    EXPECT_TRUE(t.sim->output_on(lamp)) << "1s/X1/5s holds until 9 s";
    EXPECT_EQ(t.next(), 9000);
    EXPECT_EQ(t.go_at(9000), "0");
    EXPECT_FALSE(t.sim->output_on(lamp));
    EXPECT_EQ(t.next(), -1);
}

TEST(timer_clock, a_run_shorter_than_its_delay_holds_nothing_and_a_change_at_the_reaction_itself_is_no_date)
{
    timed_chart t(crossing);
    t.go_at(0, -1, true);
    EXPECT_EQ(t.go_at(100, 0), "1");
    t.sim->set_input(1, 1);
    EXPECT_EQ(t.go_at(600), "0") << "b leaves step 1 after 500 ms";
    EXPECT_EQ(t.next(), 2600) << "X1/2s still true until then; 1s/X1/5s never rose";
    const int lamp = t.sim->join().shown_outputs[0];
    EXPECT_EQ(t.go_at(2000), "0");
    EXPECT_FALSE(t.sim->output_on(lamp));
}

TEST(timer_clock, an_initialisation_restarts_every_run_at_its_date)
{
    timed_chart t(crossing);
    t.go_at(0, -1, true);
    t.go_at(0, 0);
    t.go_at(3000);
    EXPECT_EQ(t.go_at(3000), "2");
    EXPECT_EQ(t.next(), 5000);
    EXPECT_EQ(t.go_at(4000, -1, true), "0") << "the hold of X1/2s is forgotten";
    EXPECT_EQ(t.next(), -1);
    EXPECT_FALSE(t.sim->output_on(t.sim->join().shown_outputs[0]));
}

// A step left and entered again by one reaction keeps its run.
TEST(timer_clock, a_step_entered_again_by_its_own_reaction_keeps_counting)
{
    timed_chart t(R"(Name: again
Input: "a" : event "b" : event EndInput:
Output: EndOutput:
Step:
IS: 0 3 2
NS: 1 3 6
EndStep:
Transition:
0 3 4 FR: (0) TO: (1) : "a",
1 6 6 FR: (1) TO: (1) : "b",
2 3 8 FR: (1) TO: (0) : "2s/X1 or 0s/X0"
EndTransition:
Link: EndLinkTable:
Assertion: EndAssertion:
)");
    t.go_at(0, -1, true);
    EXPECT_EQ(t.go_at(0, 0), "1");
    EXPECT_EQ(t.go_at(1500, 1), "1");
    EXPECT_EQ(t.next(), 2000);
    EXPECT_EQ(t.go_at(2000), "0");
    EXPECT_EQ(t.next(), -1) << "0s/X0 changes with the step itself, never at a date of its own";
}

// The condition of an action reads the situation the reaction reaches.
TEST(timer_clock, an_action_condition_reads_the_steps_after_the_reaction)
{
    timed_chart t(R"(Name: reached
Input: "a" : event EndInput:
Output: "amber" : bool "q" : bool EndOutput:
Step:
IS: 0 3 2 Action: 1 "N" : "not X0" EndAction:
NS: 40 3 6 Action: 0 "N" : "X40" EndAction:
EndStep:
Transition:
0 3 4 FR: (0) TO: (1) : "a",
1 3 8 FR: (1) TO: (0) : "a"
EndTransition:
Link: EndLinkTable:
Assertion: EndAssertion:
)");
    const int amber = t.sim->join().shown_outputs[0], q = t.sim->join().shown_outputs[1];
    const struct {
        int input;
        bool init;
        const char* steps;
        bool amber;
    } reactions[] = {{-1, true, "0", false}, {0, false, "40", true}, {0, false, "0", false}, {0, false, "40", true}};
    for (const auto& r : reactions) {
        EXPECT_EQ(t.go_at(0, r.input, r.init), r.steps);
        EXPECT_EQ(t.sim->output_on(amber), r.amber) << r.steps;
        EXPECT_FALSE(t.sim->output_on(q)) << "not X0 on step 0 is never on";
        if (!r.init) {
            EXPECT_EQ(t.sim->actions_on(), (std::vector<std::vector<bool>>{{false}, {r.amber}}));
        }
    }
}

// GO until stable: time stands still, but each reaction of the search reads
// the timers as the one before it left the runs: step 1 is left by the
// second reaction, and X1/1s then holds for the third.
TEST(timer_clock, a_search_for_stability_reads_the_runs_its_own_reactions_leave)
{
    timed_chart t(R"(Name: stable
Input: "a" : event EndInput:
Output: EndOutput:
Step:
IS: 0 3 2
NS: 1 3 6
NS: 2 3 10
NS: 3 3 14
EndStep:
Transition:
0 3 4 FR: (0) TO: (1) : "a",
1 3 8 FR: (1) TO: (2) : "1",
2 3 12 FR: (2) TO: (3) : "X1/1s",
3 3 16 FR: (3) TO: (0) : "not X1/1s"
EndTransition:
Link: EndLinkTable:
Assertion: EndAssertion:
)");
    t.go_at(0, -1, true);
    t.sim->advance(500);
    t.sim->set_input(0, 1);
    const settled& s = t.sim->go(false, t.sim->stable_limit());
    EXPECT_TRUE(s.stable);
    EXPECT_EQ(s.reactions, 4);
    EXPECT_TRUE(t.sim->step_active(3));
    EXPECT_EQ(t.next(), 1500) << "X1/1s ends 1 s after the search left step 1";
    EXPECT_EQ(t.go_at(1500), "0");
}
