#include "visugrafcet.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(parse_visugrafcet, wraps_the_chart_in_a_fresh_view)
{
    const std::string path = testing::TempDir() + "view_demo.gt";
    std::ofstream(path) << R"(Name: demo Input: "a" : bool EndInput: Output: EndOutput:
        Step: IS: 0 2 1 EndStep: Transition: EndTransition: Link: EndLinkTable: Assertion: EndAssertion:)";
    const std::unique_ptr<visugrafcet> view = parse_visugrafcet(path);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->nom_module, "demo");
    EXPECT_EQ(view->nbr_etapes(), 1);
    EXPECT_EQ(view->background(), 49);
    EXPECT_EQ(view->scale(), 30);
    EXPECT_EQ(view->hoffset(), 0);
    EXPECT_EQ(view->voffset(), 0);
}

TEST(parse_visugrafcet, refused_file_gives_no_view)
{
    const std::string path = testing::TempDir() + "view_bad.gt";
    std::ofstream(path) << "Name: 12";
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse_visugrafcet(path), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "syntax error, unexpected NUMBER, expecting WORD\n" + path +
                  ":1: syntax error, unexpected NUMBER, expecting WORD\nERROR about loading file : " + path + "\n");
}
