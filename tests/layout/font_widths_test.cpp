// The layout measures texts with a table of the view's font widths; here the
// table meets the toolkit that the view draws with (Times at every size the
// view uses), string by string.
#include "chart_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// After the test framework: the X headers define macros that its headers use as names.
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

TEST(font_widths, the_table_matches_the_toolkit_within_a_pixel)
{
    fl_open_display();
    std::string printable;
    for (char c = ' '; c <= '~'; ++c)
        printable += c;
    std::vector<std::string> samples = {printable, "WWWWWWWWWWWWWWWWWWWW", "MMMM%%%%", "b and not a", "alarm_lamp_on_panel",
                                        "(10039)", "not (i1 and i2) or [i3 and not i4]", "10000", "iiiiiiiiiiiiiiiiiiiiiiiiiiii",
                                        "not a and not b and not c and not d and not done or (a and not c)"};
    for (char c = ' '; c <= '~'; ++c)
        samples.emplace_back(1, c);
    for (const int size : {7, 9, 12, 14, 18}) {
        fl_font(FL_TIMES, size);
        for (const std::string& s : samples)
            EXPECT_LE(std::abs(fl_width(s.c_str()) - static_cast<double>(text_width(size, s))), 1.0)
                << "size " << size << ": \"" << s << "\"";
    }
}
