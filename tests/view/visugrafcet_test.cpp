/*
 * Tests the visugrafcet view apart from drawing. It covers loading a chart file into a view with
 * default scale, background and offsets, and reporting parse errors for a refused file. It also
 * covers the drawing's extent at three scales, the time-left text, and resetting colours and times
 * when the chart changes.
 */
#include "visugrafcet.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <unistd.h>

TEST(parse_visugrafcet, wraps_the_chart_in_a_fresh_view)
{
    const std::string path = testing::TempDir() + std::to_string(getpid()) + "_view_demo.gt";
    std::ofstream(path) << R"(Name: demo Input: "a" : bool EndInput: Output: EndOutput:
        Step: IS: 0 2 1 EndStep: Transition: EndTransition: Link: EndLinkTable: Assertion: EndAssertion:)";
    const std::unique_ptr<visugrafcet> view = parse_visugrafcet(path);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->nom_module, "demo");
    EXPECT_EQ(view->nbr_etapes(), 1);
    // A fresh view starts with background 49, scale 30 and no scroll.
    EXPECT_EQ(view->background(), 49);
    EXPECT_EQ(view->scale(), 30);
    EXPECT_EQ(view->hoffset(), 0);
    EXPECT_EQ(view->voffset(), 0);
}

TEST(parse_visugrafcet, refused_file_gives_no_view)
{
    const std::string path = testing::TempDir() + std::to_string(getpid()) + "_view_bad.gt";
    std::ofstream(path) << "Name: 12";
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse_visugrafcet(path), nullptr);
    // The parser's message comes once bare and once prefixed by file and line, followed by the
    // loader's own notes.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "syntax error, unexpected NUMBER, expecting WORD\n" + path +
                  ":1: syntax error, unexpected NUMBER, expecting WORD\n" + path +
                  ":1: expected a name before \"12\"\nERROR about loading file : " + path + "\n");
}

TEST(visugrafcet, extent_reaches_the_far_edges_of_what_is_drawn)
{
    const std::string path = testing::TempDir() + std::to_string(getpid()) + "_view_extent.gt";
    std::ofstream(path) << R"(Name: extent Input: "a" : bool EndInput: Output: "a_long_output_name" : bool EndOutput:
        Step: IS: 0 2 1 NS: 1 2 5 Action: 0 "N" : "a" EndAction: EndStep:
        Transition: 0 2 3 FR: (0) TO: (1) : "a" EndTransition:
        Link: BeginLink: Div: IdentT: 0 Line: 40 80 40 90 10 180 EndLine: IdentS: 1 Line: 40 80 40 100 EndLine: EndLink:
        EndLinkTable: Assertion: EndAssertion:)";
    const std::unique_ptr<visugrafcet> view = parse_visugrafcet(path);
    ASSERT_NE(view, nullptr);
    // Width: the output box, from 3.5 cells, 0.4 cell per byte of its 18-byte
    // name. Height: the polyline's last point, 9 cells down, plus its pixel.
    const struct {
        int scale;
        long long width, height;
    } cases[] = {{30, 105 + (2 * 30 * 18) / 5, 271}, {2, 7 + (2 * 2 * 18) / 5, 19}, {50, 175 + (2 * 50 * 18) / 5, 451}};
    for (const auto& c : cases) {
        const visugrafcet::size e = view->extent(c.scale);
        EXPECT_EQ(e.width, c.width) << "scale " << c.scale;
        EXPECT_EQ(e.height, c.height) << "scale " << c.scale;
    }
}

TEST(time_left_text, tenths_of_a_second_rounded_up)
{
    // Milliseconds become tenths of a second rounded up: 101 ms gives 0.2 s, 3150 ms gives 3.2 s,
    // and 59999 ms gives 60.0 s.
    const std::pair<long long, const char*> cases[] = {
        {1, "0.1 s"},       {100, "0.1 s"},     {101, "0.2 s"},          {3150, "3.2 s"},
        {3200, "3.2 s"},    {59'999, "60.0 s"}, {3'600'000, "3600.0 s"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(time_left_text(ms), text) << ms << " ms";
}

TEST(visugrafcet, a_changed_chart_is_shown_with_colours_and_times_sized_to_it)
{
    tpen_fichier small("demo", {}, {});
    small.table_etapes.emplace_back(tpen_etape::IS, 0, 2, 1, std::vector<tpen_action>{});
    visugrafcet view(small);

    tpen_fichier bigger = small;
    bigger.nom_module = "bigger";
    bigger.table_outputs.emplace_back("bool", "lamp");
    bigger.table_etapes.emplace_back(tpen_etape::NS, 1, 2, 5, std::vector<tpen_action>{{0, tpen_action::qualifier_N, "1"}});
    bigger.table_transitions.emplace_back(2, 3, 0);
    // change_chart must size the colour and time tables to the new chart. Step 1, its action and
    // transition 0 are new, and they start at 255, 255 and 56 with empty times.
    view.change_chart(bigger);
    EXPECT_EQ(static_cast<const tpen_fichier&>(view), bigger);
    EXPECT_EQ(view.step_colour(0), 255u);
    EXPECT_EQ(view.step_colour(1), 255u);
    EXPECT_EQ(view.action_colour(1, 0), 255u);
    EXPECT_EQ(view.transition_colour(0), 56u);
    EXPECT_EQ(view.action_time_left(1, 0), "");
    EXPECT_EQ(view.receptivity_time_left(0), "");
}
