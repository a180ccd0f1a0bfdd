/*
 * Tests how a chart is joined with an automaton read from BLIF text, and the simulation that runs
 * reactions on the pair. join_chart matches chart inputs and steps to automaton inputs, latches
 * and exported outputs by name, and pair_mismatches words the differences. The simulation tests
 * cover events spent after one reaction, levels that keep their value, and step activity and
 * receptivity read from exported outputs. They also cover a refused initialisation, runs up to the
 * stable limit, and steady reactions that allocate nothing, counted through replaced global
 * allocation functions.
 */
#include "simulation.h"

#include "../automaton/blif_read.h"
#include "../chart/gt_read.h"
#include "pair_mismatches.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Steps 0 and 1 toggled by the event a; b is a level the automaton lacks.
// The automaton names its latches Y0 and Y1, reads an input "extra" the
// chart lacks, and marks step 1 receptive.
const char* const chart_text = R"(Name: pair
Input: "a" : event "b" : bool EndInput:
Output: "lamp" : bool EndOutput:
Step:
IS: 0 3 2
NS: 1 3 6 Action: 0 "N" : "1" EndAction:
EndStep:
Transition:
0 3 4 FR: (0) TO: (1) : "a",
1 3 8 FR: (1) TO: (0) : "a and b"
EndTransition:
Link: EndLinkTable:
Assertion: EndAssertion:
)";

// The latches start at Y0=1 and Y1=0. With a=1, no cube of N0 matches, while "1-1" sets N1, so
// step 1 is entered. EXPORTED_ZX0 and ZX1 copy the next state N, but EXPORTED_RE1 copies the latch
// Y1 as it was before the reaction.
const char* const automaton_text = R"(.model pair
.inputs a extra
.outputs lamp EXPORTED_ZX0 EXPORTED_RE1 EXPORTED_ZX1
.latch N0 Y0 1
.latch N1 Y1 0
.names Y0 Y1 a N0
1-0 1
-11 1
.names Y0 Y1 a N1
-10 1
1-1 1
.names N0 EXPORTED_ZX0
1 1
.names N1 EXPORTED_ZX1
1 1
.names Y1 EXPORTED_RE1
1 1
.names N1 lamp
1 1
.end
)";

// chart is declared first, so the chart text is read before the automaton.
struct pair_files {
    std::unique_ptr<tpen_fichier> chart;
    blif_read automaton;

    pair_files() : chart(read_text("simulation_pair", chart_text).chart), automaton(blif_file(automaton_text)) {}
};

// Runs one reaction with standard error (the equation order's dumps) captured.
const settled& go(simulation& sim, bool init, int limit = 1)
{
    // The captured text is dropped; capturing only keeps the equation-order dumps out of the test
    // output.
    testing::internal::CaptureStderr();
    const settled& s = sim.go(init, limit);
    testing::internal::GetCapturedStderr();
    return s;
}

}

TEST(chart_join, joins_by_name_whatever_the_latch_letter)
{
    pair_files f;
    ASSERT_NE(f.chart, nullptr);
    ASSERT_NE(f.automaton.automaton(), nullptr);
    const b_automaton& a = *f.automaton.automaton();
    // Each chart input gets position -1 when the automaton lacks it. Automaton inputs the chart
    // lacks go to held_at_zero. A step's receptive output is -1 when no EXPORTED_RE output exists
    // for it, as for step 0.
    const chart_join j = join_chart(f.chart.get(), a);
    ASSERT_EQ(j.inputs.size(), 2u);
    EXPECT_EQ(a.nom_input(j.inputs[0].position), "a");
    EXPECT_TRUE(j.inputs[0].event);
    EXPECT_EQ(j.inputs[1].position, -1) << "b is not an input of the automaton";
    ASSERT_EQ(j.held_at_zero.size(), 1u);
    EXPECT_EQ(a.nom_input(j.held_at_zero[0]), "extra");
    ASSERT_EQ(j.steps.size(), 2u);
    EXPECT_EQ(a.nom_output(j.steps[0].active), "EXPORTED_ZX0");
    EXPECT_EQ(j.steps[0].receptive, -1);
    EXPECT_EQ(a.nom_output(j.steps[1].receptive), "EXPORTED_RE1");
    EXPECT_EQ(a.nom_state_var(j.steps[1].latch), "Y1");
    EXPECT_EQ(j.latch_step, (std::vector<int>{0, 1}));
    ASSERT_EQ(j.shown_outputs.size(), 1u);
    EXPECT_EQ(a.nom_output(j.shown_outputs[0]), "lamp");

    const std::vector<std::string> lines = pair_mismatches(*f.chart, a, j, "pair.gt", "pair.blif");
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "input extra of pair.blif is not an input of pair.gt: it is held at 0",
                         "input b of pair.gt is not an input of pair.blif: its ticks change nothing",
                     }));
}

TEST(chart_join, an_automaton_alone_shows_its_exported_steps_and_reads_every_input_as_a_level)
{
    blif_read f(blif_file(automaton_text));
    ASSERT_NE(f.automaton(), nullptr);
    // With no chart, the steps come from the exported outputs and take their numbers as names, and
    // each input is read as a level.
    const chart_join j = join_chart(nullptr, *f.automaton());
    ASSERT_EQ(j.steps.size(), 2u);
    EXPECT_EQ(j.steps[0].name, "0");
    EXPECT_EQ(j.steps[1].name, "1");
    EXPECT_EQ(j.steps[1].latch, 1);
    ASSERT_EQ(j.inputs.size(), 2u);
    EXPECT_FALSE(j.inputs[0].event || j.inputs[1].event);
    EXPECT_TRUE(j.held_at_zero.empty());
}

TEST(simulation, an_event_lasts_one_reaction_and_the_situation_shows_steps_outputs_and_colours)
{
    pair_files f;
    ASSERT_NE(f.chart, nullptr);
    simulation sim(*f.automaton.automaton(), f.chart.get());
    const int lamp = sim.join().shown_outputs[0];
    go(sim, true);
    EXPECT_TRUE(sim.step_active(0));
    EXPECT_FALSE(sim.step_active(1));
    sim.set_input(0, 1);
    EXPECT_EQ(sim.firable(), (std::vector<bool>{true, false}));
    EXPECT_EQ(go(sim, false).outcome, reaction::evaluated);
    EXPECT_EQ(sim.input(0), 0) << "the event is spent";
    EXPECT_TRUE(sim.step_active(1));
    EXPECT_FALSE(sim.step_receptive(1)) << "EXPORTED_RE1 reads the latch before the reaction";
    EXPECT_TRUE(sim.output_on(lamp));
    EXPECT_EQ(sim.actions_on(), (std::vector<std::vector<bool>>{{}, {true}}));
    go(sim, false);
    EXPECT_TRUE(sim.step_active(1)) << "no event, no change";
    EXPECT_TRUE(sim.step_receptive(1));
    EXPECT_FALSE(sim.step_receptive(0));
    sim.set_input(1, 1);
    sim.set_input(0, 1);
    EXPECT_EQ(sim.firable(), (std::vector<bool>{false, true}));
    // From step 1, with a and b both at 1, "a and b" fires and the pair returns to step 0; the
    // event a is spent and the level b stays at 1.
    go(sim, false);
    EXPECT_EQ(sim.input(1), 1) << "a level keeps its value";
    EXPECT_TRUE(sim.step_active(0));
}

TEST(simulation, a_refused_initialisation_shows_the_initial_steps)
{
    pair_files f;
    ASSERT_NE(f.chart, nullptr);
    // With the assertion "not a" and a at 1, the initialising reaction is refused and the initial
    // situation stays in place.
    f.automaton.automaton()->change_assertion("not a");
    simulation sim(*f.automaton.automaton(), f.chart.get());
    sim.set_input(0, 1);
    EXPECT_EQ(go(sim, true).outcome, reaction::refused);
    EXPECT_TRUE(sim.engine().initial_situation());
    EXPECT_TRUE(sim.step_active(0));
    EXPECT_FALSE(sim.step_active(1));
}

TEST(simulation, go_until_stable_stops_at_its_limit_and_names_the_steps_that_keep_changing)
{
    blif_read f(blif_file(automaton_text));
    ASSERT_NE(f.automaton(), nullptr);
    simulation sim(*f.automaton(), nullptr);
    go(sim, true);
    // With a at 1, (Y0,Y1) goes from (1,0) to (0,1) through "1-1", and back through "-11" on the
    // next reaction. So both latches change at each of the 6 reactions and both are named as
    // changing.
    sim.set_input(0, 1);  // a level here: the steps toggle at every reaction
    const settled& s = go(sim, false, sim.stable_limit());
    EXPECT_EQ(sim.stable_limit(), 6);
    EXPECT_EQ(s.reactions, 6);
    EXPECT_FALSE(s.stable);
    ASSERT_EQ(s.changing.size(), 2u);
    EXPECT_EQ(sim.latch_step_name(s.changing[0]), "0");
    EXPECT_EQ(sim.latch_step_name(s.changing[1]), "1");
    // With a at 0, N0 follows Y0 ("1-0") and N1 follows Y1 ("-10"), so the latches hold and the
    // run is stable.
    sim.set_input(0, 0);
    EXPECT_TRUE(go(sim, false, sim.stable_limit()).stable);
}

namespace {

// Atomic, so that allocations made on any thread are counted without a data race.
std::atomic<long> allocations{0};

// Every plain form of the global allocation functions counts, so that the
// sanitizers see one allocator on both sides.
void* counted(std::size_t size)
{
    ++allocations;
    // A request for 0 bytes asks malloc for 1, so that a null result can only mean failure.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    // The plain forms must throw on failure instead of returning null.
    throw std::bad_alloc();
}

}

void* operator new(std::size_t size)
{
    return counted(size);
}

void* operator new[](std::size_t size)
{
    return counted(size);
}

// The nothrow forms count the same way but return null on failure.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}

// Forwards to the nothrow scalar form, which does the counting, so each array request is counted
// once.
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

// Each allocation form here uses malloc, so each delete form frees with free; the sized forms
// ignore the size.
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

// Reactions, with the window's colours, allocate nothing once the first
// ones have sized the buffers.
TEST(simulation, reactions_allocate_nothing)
{
    pair_files f;
    ASSERT_NE(f.chart, nullptr);
    simulation sim(*f.automaton.automaton(), f.chart.get());
    // Varies both inputs, initialises when r is a multiple of 7 and runs to the stable limit when
    // r is a multiple of 5. This way the counted loop takes every kind of reaction that the
    // warm-up took.
    const auto run = [&sim](int reactions) {
        for (int r = 0; r < reactions; ++r) {
            sim.set_input(0, r % 2);
            sim.set_input(1, r % 3 == 0);
            sim.go(r % 7 == 0, r % 5 == 0 ? sim.stable_limit() : 1);
            sim.firable();
            sim.actions_on();
        }
    };
    // The initialisation and 20 warm-up reactions size the buffers; only the 200 reactions after
    // them are counted.
    go(sim, true);
    run(20);
    const long before = allocations;
    run(200);
    EXPECT_EQ(allocations - before, 0);
}
