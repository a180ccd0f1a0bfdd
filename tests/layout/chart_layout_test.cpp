#include "chart_generator.h"
#include "chart_geometry.h"
#include "chart_layout.h"
#include "gt_read.h"
#include "gt_writer.h"
#include "random_charts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

const std::string examples_dir = TQ5_EXAMPLES_DIR;
const std::string data_dir = TQ5_LAYOUT_DATA_DIR;

std::unique_ptr<tpen_fichier> load(const std::string& path)
{
    const read_result r = read_file(path);
    EXPECT_NE(r.chart, nullptr) << path << ": " << r.errors;
    EXPECT_EQ(r.errors, "") << path;
    return r.chart ? std::make_unique<tpen_fichier>(*r.chart) : std::make_unique<tpen_fichier>();
}

std::vector<std::string> overlaps_at_every_scale(const tpen_fichier& chart)
{
    std::vector<std::string> all;
    for (int s = layout_scale_min; s <= layout_scale_max; ++s)
        for (std::string& o : chart_overlaps(chart, s))
            all.push_back(std::move(o));
    return all;
}

bool link_draws(const tpen_fichier& chart, int step, int transition)
{
    for (const lien_graphique& l : chart.table_liens) {
        const auto& e = l.ma_liste_liens_elem();
        const auto has = [&](int type, int ident) {
            return std::any_of(e.begin(), e.end(), [&](const lien_graphique_elem& x) {
                return x.type_of_link() == type && x.ident() == ident;
            });
        };
        if (has(lien_graphique_elem::to_step, step) && has(lien_graphique_elem::to_transition, transition))
            return true;
    }
    return false;
}

// Every (step, transition) pair that some link draws.
std::set<std::pair<int, int>> drawn_pairs(const tpen_fichier& chart)
{
    std::set<std::pair<int, int>> pairs;
    for (const lien_graphique& l : chart.table_liens)
        for (const lien_graphique_elem& s : l.ma_liste_liens_elem())
            for (const lien_graphique_elem& t : l.ma_liste_liens_elem())
                if (s.type_of_link() == lien_graphique_elem::to_step && t.type_of_link() == lien_graphique_elem::to_transition)
                    pairs.insert({s.ident(), t.ident()});
    return pairs;
}

// Whether the divergence from a transition back into step s goes up on
// the left of s: some point of its line lies left of the step's centre.
bool loop_on_the_left(const tpen_fichier& chart, int step, int transition)
{
    const long x = link_units_per_cell * chart.table_etapes[static_cast<std::size_t>(step)].x;
    for (const lien_graphique& l : chart.table_liens) {
        const auto& e = l.ma_liste_liens_elem();
        if (l.convergence() || std::none_of(e.begin(), e.end(), [&](const lien_graphique_elem& t) {
                return t.type_of_link() == lien_graphique_elem::to_transition && t.ident() == transition;
            }))
            continue;
        for (const lien_graphique_elem& s : e) {
            const std::vector<long>& p = s.my_line().my_coords();
            if (s.type_of_link() == lien_graphique_elem::to_step && s.ident() == step)
                for (std::size_t k = 0; k < p.size(); k += 2)
                    if (p[k] < x)
                        return true;
        }
    }
    return false;
}

// What the layout may not change: everything but positions and links.
tpen_fichier meaning(tpen_fichier chart)
{
    forget_geometry(chart);
    return chart;
}

// Lays the chart out from scratch and checks what every laid-out chart owes:
// it reads back without a word, means the same, places everything, draws
// every FR/TO pair, each self-loop up on the left of its step, and
// overlaps nothing from scale 20 to 50.
tpen_fichier laid_out(const tpen_fichier& source, const std::string& name)
{
    tpen_fichier chart = source;
    forget_geometry(chart);
    const layout_result r = lay_out_chart(chart);
    EXPECT_EQ(r.placed_steps, chart.nbr_etapes()) << name;
    EXPECT_EQ(r.placed_transitions, static_cast<int>(chart.table_transitions.size())) << name;
    const read_result back = read_text("layout_" + name, write_gt(chart));
    EXPECT_NE(back.chart, nullptr) << name;
    EXPECT_EQ(back.errors, "") << name;
    if (!back.chart)
        return chart;
    EXPECT_TRUE(*back.chart == chart) << name;
    EXPECT_TRUE(meaning(chart) == meaning(source)) << name;
    for (const tpen_etape& e : chart.table_etapes)
        EXPECT_TRUE(e.x > 0 && e.y > 0) << name << ": step " << e.nom;
    const std::set<std::pair<int, int>> drawn = drawn_pairs(chart);
    for (std::size_t t = 0; t < chart.table_transitions.size(); ++t) {
        const tpen_transition& tr = chart.table_transitions[t];
        EXPECT_TRUE(tr.x > 0 && tr.y > 0) << name << ": transition " << t;
        for (int s : tr.pre)
            EXPECT_TRUE(drawn.count({s, static_cast<int>(t)})) << name << ": FR " << s << " of " << t;
        for (int s : tr.post)
            EXPECT_TRUE(drawn.count({s, static_cast<int>(t)})) << name << ": TO " << s << " of " << t;
        if (tr.pre.size() == 1 && tr.pre == tr.post) {
            EXPECT_TRUE(loop_on_the_left(chart, *tr.pre.begin(), static_cast<int>(t)))
                << name << ": the self-loop of transition " << tr.numero << " goes up on the right of its step";
        }
    }
    const std::vector<std::string> o = overlaps_at_every_scale(chart);
    EXPECT_TRUE(o.empty()) << name << ": " << o.size() << " overlaps, first: " << o.front();
    const std::vector<line_fault> lines = chart_line_faults(chart);
    EXPECT_TRUE(lines.empty()) << name << ": " << lines.size() << " line faults, first: " << lines.front().text;
    return chart;
}

const tpen_etape& step_named(const tpen_fichier& c, const std::string& name)
{
    return c.table_etapes[static_cast<std::size_t>(c.ident_etape(name))];
}

}

TEST(chart_layout, examples_and_hand_written_charts_lay_out_cleanly)
{
    for (const char* name : {"toggle", "choice", "parallel", "door", "sorting", "pulse", "bypass"})
        laid_out(*load(examples_dir + "/" + name + ".gt"), name);
    for (const char* name : {"nested", "loops", "actions", "two_graphs", "or_choice"})
        laid_out(*load(data_dir + "/" + name + ".gt"), name);
    // Its second loop leaves a branch on the right, below the first branch's last transition.
    laid_out(*load(TQ5_DOCS_DIR "/drill.gt"), "drill");
}

TEST(chart_layout, generated_charts_lay_out_cleanly)
{
    for (int steps : {100, 1000}) {
        const read_result r = read_text("layout_generated", generate_chart(steps, 3).gt);
        ASSERT_NE(r.chart, nullptr);
        laid_out(*r.chart, "generated_" + std::to_string(steps));
    }
}

// Several graphs, OR choices with long receptivities, self-loops and loops
// into every level: no line meets another, none crosses a foreign element.
TEST(chart_layout, random_charts_of_several_graphs_lay_out_cleanly)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const read_result r = read_text("layout_random", random_chart(seed));
        ASSERT_NE(r.chart, nullptr) << seed << ": " << r.errors;
        laid_out(*r.chart, "random_" + std::to_string(seed));
    }
}

// Loops from the branches of a choice: from the second branch to a step
// above the choice while the first loops into the choice's own step, and
// the same with a sequence under each branch; neither may pass below the
// other branch and the lines that leave its convergence.
TEST(chart_layout, loops_from_the_branches_of_a_choice_meet_no_line)
{
    const char* const head = "Name: b Input: \"a\" : bool \"b\" : bool EndInput: Output: EndOutput: Step: IS: 1 0 0 ";
    const char* const tail = " EndTransition: Link: EndLinkTable: Assertion: EndAssertion:";
    const char* const charts[] = {
        "NS: 2 0 0 NS: 3 0 0 NS: 4 0 0 NS: 5 0 0 NS: 6 0 0 NS: 7 0 0 EndStep: Transition: "
        "1 0 0 FR: (0) TO: (1) : \"a\", 2 0 0 FR: (1) TO: (2) : \"b\", 3 0 0 FR: (2) TO: (3) : \"a and not b\", "
        "4 0 0 FR: (3) TO: (4) : \"a\", 5 0 0 FR: (2) TO: (5) : \"b and not a\", 6 0 0 FR: (5) TO: (6) : \"a\", "
        "7 0 0 FR: (4) TO: (6) : \"b\", 8 0 0 FR: (6) TO: (0) : \"not a\", 9 0 0 FR: (3) TO: (1) : \"not b\", "
        "10 0 0 FR: (5) TO: (2) : \"b\"",
        "NS: 2 0 0 NS: 3 0 0 NS: 4 0 0 NS: 5 0 0 NS: 6 0 0 NS: 7 0 0 NS: 8 0 0 NS: 9 0 0 EndStep: Transition: "
        "0 0 0 FR: (0) TO: (1) : \"a\", 1 0 0 FR: (1) TO: (2) : \"a and b or not b\", 2 0 0 FR: (2) TO: (3) : \"b\", "
        "3 0 0 FR: (3) TO: (4) : \"a and not b and b or not b\", 4 0 0 FR: (4) TO: (5) : \"a\", "
        "5 0 0 FR: (3) TO: (6) : \"b and b\", 6 0 0 FR: (6) TO: (7) : \"a and b\", 7 0 0 FR: (5) TO: (8) : \"not b\", "
        "8 0 0 FR: (7) TO: (8) : \"b or a\", 9 0 0 FR: (8) TO: (0) : \"not b or a\", 10 0 0 FR: (4) TO: (2) : \"a or b\", "
        "11 0 0 FR: (6) TO: (3) : \"not b or a\"",
        // A step that also feeds a convergence of two steps: its self-loop's
        // transition stands beside the line down to the double bar, on its
        // left.
        "NS: 2 0 0 NS: 3 0 0 EndStep: Transition: 1 0 0 FR: (0) TO: (1, 2) : \"a\", 2 0 0 FR: (1, 2) TO: (0) : \"b\", "
        "3 0 0 FR: (2) TO: (2) : \"not a\"",
        // The same on the first step, where the convergence is reached first.
        "NS: 2 0 0 NS: 3 0 0 EndStep: Transition: 1 0 0 FR: (0) TO: (1, 2) : \"a\", 2 0 0 FR: (1, 2) TO: (0) : \"b\", "
        "3 0 0 FR: (1) TO: (1) : \"not a\"",
    };
    int n = 0;
    for (const char* chart : charts) {
        const read_result r = read_text("branch_loops", std::string(head) + chart + tail);
        ASSERT_NE(r.chart, nullptr) << r.errors;
        laid_out(*r.chart, "branch_loops_" + std::to_string(++n));
    }
}

// Lines enter steps and transitions from above and leave below: three steps
// each joined to three others through transitions of their own is the
// smallest chart no drawing shows without a crossing.
TEST(chart_is_planar, tells_charts_drawn_without_a_crossing)
{
    const std::pair<std::string, bool> cases[] = {
        {examples_dir + "/toggle.gt", true},     {examples_dir + "/parallel.gt", true}, {data_dir + "/two_graphs.gt", true},
        {data_dir + "/or_choice.gt", true},      {data_dir + "/k33.gt", false},         {data_dir + "/k33_drawn.gt", false},
    };
    for (const auto& [path, planar] : cases)
        EXPECT_EQ(chart_is_planar(*load(path)), planar) << path;
}

namespace {

// The leftmost and rightmost x, in link units, of a graph's steps,
// transitions and link points; a link belongs to the graph of its elements.
std::pair<long, long> graph_box(const tpen_fichier& c, const std::set<int>& steps)
{
    long lo = 1L << 40, hi = -lo;
    const auto widen = [&](long x) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    };
    for (int s : steps)
        widen(20L * c.table_etapes[static_cast<std::size_t>(s)].x);
    for (const tpen_transition& t : c.table_transitions)
        if (steps.count(t.pre.empty() ? *t.post.begin() : *t.pre.begin()))
            widen(20L * t.x);
    for (const lien_graphique& l : c.table_liens)
        for (const lien_graphique_elem& e : l.ma_liste_liens_elem())
            if (e.type_of_link() == lien_graphique_elem::to_step && steps.count(e.ident()))
                for (std::size_t i = 0; i < l.ma_liste_liens_elem().size(); ++i)
                    for (std::size_t k = 0; k < l.ma_liste_liens_elem()[i].my_line().my_coords().size(); k += 2)
                        widen(l.ma_liste_liens_elem()[i].my_line().my_coords()[k]);
    return {lo, hi};
}

}

// The mode graph 60/61 stands right of the machine, its loop inside its own box.
TEST(chart_layout, each_graph_keeps_to_its_own_box_in_the_order_of_its_first_step)
{
    const tpen_fichier c = laid_out(*load(data_dir + "/two_graphs.gt"), "two_graphs");
    const auto machine = graph_box(c, {0, 1, 2, 3, 4}), mode = graph_box(c, {5, 6});
    EXPECT_LT(machine.second + 20, mode.first) << "machine up to " << machine.second << ", mode from " << mode.first;
    EXPECT_EQ(step_named(c, "60").y, step_named(c, "0").y) << "both on top";
}

// Receptivities of 30, 39 and 65 characters: the branches sit as close as
// their texts allow, and the self-loop's branch on the left.
TEST(chart_layout, an_or_choice_with_long_receptivities_stays_narrow)
{
    const tpen_fichier c = laid_out(*load(data_dir + "/or_choice.gt"), "or_choice");
    long lo = 1L << 30, hi = 0;
    for (const tpen_etape& e : c.table_etapes) {
        lo = std::min<long>(lo, e.x);
        hi = std::max<long>(hi, e.x);
    }
    for (const tpen_transition& t : c.table_transitions) {
        lo = std::min<long>(lo, t.x);
        hi = std::max<long>(hi, t.x);
    }
    EXPECT_LE(hi - lo, 40);
    const auto& t = c.table_transitions;
    EXPECT_TRUE(t[1].y == t[2].y && t[2].y == t[3].y) << "the three branches side by side";
    EXPECT_LT(t[3].x, t[1].x) << "the self-loop's branch on the left";
    EXPECT_LT(t[1].x, t[2].x);
}

// Nested AND inside OR: the reading order of a chart.
TEST(chart_layout, placement_follows_the_reading_order)
{
    const tpen_fichier c = laid_out(*load(data_dir + "/nested.gt"), "nested");
    const auto& t = c.table_transitions;
    for (const tpen_etape& e : c.table_etapes) {
        if (e.nom != "0") {
            EXPECT_GT(e.y, step_named(c, "0").y) << "initial step on top, not " << e.nom;
        }
    }
    EXPECT_EQ(t[1].y, t[4].y) << "OR branches side by side";
    EXPECT_GT(t[4].x, t[1].x);
    EXPECT_EQ(t[1].x, step_named(c, "1").x) << "the first branch goes on down";
    EXPECT_EQ(step_named(c, "2").y, step_named(c, "3").y) << "AND branches side by side";
    EXPECT_GT(step_named(c, "3").x, step_named(c, "2").x);
    EXPECT_GT(t[3].y, step_named(c, "4").y) << "the AND join closes below its longest branch";
    EXPECT_GT(step_named(c, "8").y, t[6].y);
    EXPECT_GT(step_named(c, "8").y, t[7].y) << "the OR join closes below its longest branch";
    int double_bars = 0;
    for (const lien_graphique& l : c.table_liens)
        double_bars += l.nombre_sousliens() > 2;
    EXPECT_EQ(double_bars, 2) << "only the AND divergence and convergence have several steps";
}

// Transition 2 loops back to step 1, transition 4 to step 0: each goes up on
// the left and enters its step from above.
TEST(chart_layout, a_loop_goes_up_on_the_left_and_enters_its_step_from_above)
{
    const tpen_fichier c = laid_out(*load(data_dir + "/loops.gt"), "loops");
    long leftmost = 1L << 30;
    for (const tpen_etape& e : c.table_etapes)
        leftmost = std::min<long>(leftmost, 20L * e.x);
    int loops = 0;
    for (const lien_graphique& l : c.table_liens)
        for (const lien_graphique_elem& e : l.ma_liste_liens_elem()) {
            const std::vector<long>& p = e.my_line().my_coords();
            if (e.type_of_link() != lien_graphique_elem::to_step || p.size() <= 4)
                continue;
            ++loops;
            const std::size_t n = p.size();
            EXPECT_LT(p[2], leftmost) << "up on the left";
            EXPECT_GT(p[3], p[5]) << "upward";
            EXPECT_EQ(p[n - 4], p[n - 2]) << "a vertical end";
            EXPECT_LT(p[n - 3], p[n - 1]) << "entering from above";
            EXPECT_EQ(e.sens_of_link(), lien_graphique_elem::downstream) << "so the view draws the upward arrow";
        }
    EXPECT_EQ(loops, 2);
    const auto column = [&](int step) {
        for (const lien_graphique& l : c.table_liens)
            for (const lien_graphique_elem& e : l.ma_liste_liens_elem())
                if (e.ident() == step && e.type_of_link() == lien_graphique_elem::to_step && e.my_line().my_coords().size() > 4)
                    return e.my_line().my_coords()[2];
        return 0L;
    };
    EXPECT_LT(column(0), column(1)) << "the wider loop goes further out";
}

TEST(chart_layout, actions_and_texts_stay_right_of_their_element)
{
    const tpen_fichier c = laid_out(*load(data_dir + "/actions.gt"), "actions");
    const tpen_etape& busy = step_named(c, "1");
    ASSERT_EQ(busy.actions.size(), 3u);
    const tpen_transition& below = c.table_transitions[1];
    // Five rows of actions: a condition above the step, then condition, box, box below it.
    EXPECT_GE(below.y, busy.y + 3 + 2);
    EXPECT_EQ(below.x, busy.x);
}

TEST(chart_layout, initial_steps_side_by_side_and_unreached_steps_after_the_rest)
{
    const read_result r = read_text("layout_roots", R"(Name: roots Input: "a" : bool EndInput: Output: EndOutput:
        Step: NS: 5 0 0 IS: 1 0 0 IS: 2 0 0 NS: 3 0 0 EndStep:
        Transition: 0 0 0 FR: (1) TO: (3) : "a", 1 0 0 FR: (2) TO: (3) : "not a", 2 0 0 FR: (0) TO: (3) : "a"
        EndTransition: Link: EndLinkTable: Assertion: EndAssertion:)");
    ASSERT_NE(r.chart, nullptr) << r.errors;
    const tpen_fichier c = laid_out(*r.chart, "roots");
    EXPECT_EQ(step_named(c, "1").y, step_named(c, "2").y);
    EXPECT_LT(step_named(c, "1").x, step_named(c, "2").x);
    for (const char* other : {"1", "2", "3"})
        EXPECT_GT(step_named(c, "5").x, step_named(c, other).x) << other;
}

TEST(chart_layout, a_drawn_chart_keeps_its_drawing_and_only_missing_parts_are_added)
{
    const std::unique_ptr<tpen_fichier> drawn = load(examples_dir + "/parallel.gt");
    tpen_fichier same = *drawn;
    const layout_result none = lay_out_chart(same);
    EXPECT_EQ(none.placed_steps + none.placed_transitions + none.added_links, 0);
    EXPECT_TRUE(same == *drawn);

    tpen_fichier partial = *drawn;
    partial.table_transitions[3].x = partial.table_transitions[3].y = 0;  // the join, and its two links
    partial.table_liens.erase(partial.table_liens.begin() + 6, partial.table_liens.end());
    const layout_result r = lay_out_chart(partial);
    EXPECT_EQ(r.placed_transitions, 1);
    EXPECT_EQ(r.placed_steps, 0);
    EXPECT_EQ(r.added_links, 2);
    for (std::size_t i = 0; i < drawn->table_etapes.size(); ++i)
        EXPECT_TRUE(partial.table_etapes[i] == drawn->table_etapes[i]);
    EXPECT_TRUE(partial.table_transitions[3].x > 0 && partial.table_transitions[3].y > 0);
    for (int s : {3, 4, 0})
        EXPECT_TRUE(link_draws(partial, s, 3)) << s;
    const read_result back = read_text("layout_partial", write_gt(partial));
    ASSERT_NE(back.chart, nullptr);
    EXPECT_TRUE(*back.chart == partial);
}

// Widths come from the font table, byte by byte, at the size the view uses for the scale.
TEST(chart_layout, chart_text_width_adds_the_font_widths_at_the_view_size)
{
    struct {
        int scale;
        const char* text;
        long long width;
    } const cases[] = {
        {10, "abc", 0}, {20, "W", 9}, {20, "i", 3}, {30, "WWW", 36}, {50, "W", 19}, {30, "", 0}, {45, "Wi", 19 + 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chart_text_width(c.scale, c.text), c.width) << c.scale << " " << c.text;
    EXPECT_EQ(chart_text_width(30, "a and b"), text_width(12, "a and") + text_width(12, " b"));
    EXPECT_EQ(text_width(12, "\xc3\xa9"), 2 * text_width(12, "W")) << "a byte beyond ASCII counts as the widest";
    EXPECT_LT(chart_text_width(50, "iiii"), chart_text_width(50, "WWWW")) << "measured, not bounded by the widest letter";
}

TEST(chart_overlaps, finds_what_collides)
{
    const read_result r = read_text("overlaps", R"(Name: o Input: EndInput: Output: "out" : bool EndOutput:
        Step: IS: 0 2 2 NS: 1 2 2 NS: 2 6 4 NS: 3 4 8 Action: 0 "N" : "1" EndAction: NS: 4 8 8 EndStep:
        Transition: 0 4 4 FR: (3) TO: (4) : "a long receptivity" EndTransition:
        Link: BeginLink: Conv: IdentS: 3 Line: 80 120 80 160 EndLine: IdentT: 0 Line: 80 120 80 80 EndLine: EndLink:
        BeginLink: Div: IdentT: 0 Line: 80 80 80 80 EndLine: IdentS: 4 Line: 80 85 160 85 160 160 EndLine: EndLink:
        EndLinkTable: Assertion: EndAssertion:)");
    ASSERT_NE(r.chart, nullptr) << r.errors;
    const std::vector<std::string> o = chart_overlaps(*r.chart, 30);
    const auto found = [&](const std::vector<std::string>& in, const std::string& text) {
        return std::find(in.begin(), in.end(), text) != in.end();
    };
    EXPECT_TRUE(found(o, "scale 30: step 0 square overlaps step 1 square")) << testing::PrintToString(o);
    EXPECT_TRUE(found(o, "scale 30: step 2 square overlaps transition 0 receptivity"));
    EXPECT_TRUE(found(o, "scale 30: step 3 output box overlaps step 4 square"));
    EXPECT_TRUE(found(o, "scale 30: step 2 square overlaps link 1 line"));
    for (const std::string& x : o)
        EXPECT_EQ(x.find("link 0"), std::string::npos) << "sub-links enter their own elements: " << x;
    const std::vector<std::string> small = chart_overlaps(*r.chart, 10);
    EXPECT_TRUE(found(small, "scale 10: step 3 output box overlaps step 4 square")) << "boxes without texts";
    for (const std::string& x : small)
        EXPECT_TRUE(x.find("name") == std::string::npos && x.find("receptivity") == std::string::npos) << x;
}

namespace {

// Step 20 drawn where the case puts it, step 21 left to the layout; each
// transition leads to the other step, so a loop climbs into step 20.
std::unique_ptr<tpen_fichier> drawn_at(long x, long y)
{
    const read_result r = read_text("far", "Name: far Input: \"a\" : bool EndInput: Output: EndOutput:\nStep: IS: 20 " +
                                               std::to_string(x) + " " + std::to_string(y) + " NS: 21 0 0 EndStep:\n" +
                                               "Transition: 0 0 0 FR: (0) TO: (1) : \"a\", 1 0 0 FR: (1) TO: (0) : \"not a\"\n"
                                               "EndTransition: Link: EndLinkTable: Assertion: EndAssertion:");
    EXPECT_NE(r.chart, nullptr) << x << " " << y << ": " << r.errors;
    return r.chart ? std::make_unique<tpen_fichier>(*r.chart) : std::make_unique<tpen_fichier>();
}

// The message of the refusal, or "" when the chart was laid out.
std::string refusal(tpen_fichier& chart)
{
    try {
        lay_out_chart(chart);
    } catch (const layout_refusal& e) {
        return e.what();
    }
    return "";
}

}

TEST(chart_layout, coordinates_are_kept_within_the_bound_or_refused_by_element_number)
{
    struct {
        long x, y;
        const char* refused;
    } const cases[] = {
        {3, 0, ""},
        {0, 3, ""},
        {3, 999'999, ""},
        {999'990, 3, ""},
        {3, 10'000'000, "step 20: y 10000000 is outside 0 to 1000000"},
        {2'147'483'647, 3, "step 20: x 2147483647 is outside 0 to 1000000"},
        {3, 2'147'483'647, "step 20: y 2147483647 is outside 0 to 1000000"},
        {1'000'000, 3, "step 21: x it would be placed at 1000003 is outside 0 to 1000000"},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<tpen_fichier> source = drawn_at(c.x, c.y);
        tpen_fichier chart = *source;
        EXPECT_EQ(refusal(chart), c.refused) << c.x << " " << c.y;
        if (*c.refused != '\0') {
            EXPECT_TRUE(chart == *source) << "a refused chart is left as it was";
            continue;
        }
        const std::string text = write_gt(chart);
        const read_result back = read_text("far_back", text);
        ASSERT_NE(back.chart, nullptr) << c.x << " " << c.y << ": " << back.errors;
        EXPECT_TRUE(*back.chart == chart);
        EXPECT_EQ(step_named(chart, "20").x, c.x);
        EXPECT_EQ(step_named(chart, "20").y, c.y);
        for (int s : {0, 1})
            for (int t : {0, 1})
                EXPECT_TRUE(link_draws(chart, s, t)) << c.x << " " << c.y << ": " << s << " " << t;
        tpen_fichier again = chart;
        EXPECT_EQ(refusal(again), "");
        EXPECT_EQ(write_gt(again), text) << "a second layout changes nothing";
    }
}

// A step or a transition drawn on row 0, the rest left to the layout: the
// loops that enter the step from above or leave the transition's junction
// stay on the sheet.
TEST(chart_layout, loops_around_row_0_stay_on_the_sheet)
{
    const std::unique_ptr<tpen_fichier> drill = load(TQ5_DOCS_DIR "/drill.gt");
    struct {
        const char* what;
        void (*draw)(tpen_fichier&);
        std::pair<int, int> loop;  // the (step, transition) it draws
    } const cases[] = {
        {"initial step at (3, 0)", [](tpen_fichier& c) { c.table_etapes[0].x = 3; }, {0, 3}},
        {"transition 3 at (6, 0)", [](tpen_fichier& c) { c.table_transitions[3].x = c.table_transitions_lues[3].x = 6; }, {2, 3}},
    };
    for (const auto& c : cases) {
        tpen_fichier chart = *drill;
        c.draw(chart);
        ASSERT_EQ(refusal(chart), "") << c.what;
        const read_result back = read_text("drill_row_0", write_gt(chart));
        ASSERT_NE(back.chart, nullptr) << c.what << ": " << back.errors;
        EXPECT_TRUE(meaning(*back.chart) == meaning(*drill)) << c.what;
        EXPECT_TRUE(drawn_pairs(chart).count(c.loop)) << c.what;
    }
}

namespace {

// N steps in one sequence, each also jumping to the last: N links into one step.
std::string jump_chain(int n)
{
    std::string gt = "Name: jumps Input: \"a\" : bool EndInput: Output: EndOutput:\nStep: IS: 0 0 0\n";
    for (int s = 1; s < n; ++s)
        gt += "NS: " + std::to_string(s) + " 0 0\n";
    gt += "EndStep:\nTransition:\n";
    for (int s = 0; s + 1 < n; ++s) {
        const std::string from = std::to_string(2 * s) + " 0 0 FR: (" + std::to_string(s) + ") TO: (";
        gt += from + std::to_string(s + 1) + ") : \"a\",\n";
        gt += std::to_string(2 * s + 1) + " 0 0 FR: (" + std::to_string(s) + ") TO: (" + std::to_string(n - 1) + ") : \"not a\"";
        gt += s + 2 < n ? ",\n" : "\n";
    }
    return gt + "EndTransition: Link: EndLinkTable: Assertion: EndAssertion:\n";
}

}

TEST(chart_layout, many_links_into_one_step)
{
    const read_result r = read_text("jumps", jump_chain(2000));
    ASSERT_NE(r.chart, nullptr) << r.errors;
    const tpen_fichier chart = laid_out(*r.chart, "jumps");
    std::set<int> lanes;
    for (const tpen_transition& t : chart.table_transitions)
        lanes.insert(t.x);
    EXPECT_EQ(lanes.size(), 2000u) << "the chain's column and one for each jump";
    tpen_fichier again = chart;
    const layout_result second = lay_out_chart(again);
    EXPECT_EQ(second.placed_steps + second.placed_transitions + second.added_links, 0);
    EXPECT_TRUE(again == chart) << "a second layout changes nothing";
}

// When lines meet, the layout tries other routes for them, but never keeps
// one that puts a line under a receptivity or a transition number.
TEST(chart_layout, rerouted_lines_leave_texts_clear)
{
    for (const auto& [steps, seed] : {std::pair(25, 1u), std::pair(30, 2u)}) {
        const read_result r = read_text("multi", generate_multi_graph_chart(steps, seed).gt);
        ASSERT_NE(r.chart, nullptr) << r.errors;
        tpen_fichier c = *r.chart;
        lay_out_chart(c);
        const std::vector<std::string> o = overlaps_at_every_scale(c);
        EXPECT_TRUE(o.empty()) << seed << ": " << o.size() << " overlaps, first: " << o.front();
    }
}

// A long vertical line meets the boxes of its column wherever they lie along
// it; the link's level line, from its transition to the vertical, meets the bar.
TEST(chart_overlaps, a_long_line_meets_what_it_crosses)
{
    const read_result r = read_text("long_line", R"(Name: l Input: EndInput: Output: EndOutput:
        Step: IS: 0 2 2 NS: 1 2 40 NS: 2 5 20 EndStep: Transition: 0 8 5 FR: (0) TO: (1) : "a" EndTransition:
        Link: BeginLink: Div: IdentT: 0 Line: 160 100 160 100 EndLine: IdentS: 1 Line: 40 10 40 800 EndLine: EndLink:
        EndLinkTable: Assertion: EndAssertion:)");
    ASSERT_NE(r.chart, nullptr) << r.errors;
    const std::vector<std::string> o = chart_overlaps(*r.chart, 30);
    EXPECT_EQ(o, std::vector<std::string>({"scale 30: step 0 square overlaps link 0 line", "scale 30: step 0 name overlaps link 0 line",
                                           "scale 30: transition 0 bar overlaps link 0 line",
                                           "scale 30: transition 0 number overlaps link 0 line"}));
}
