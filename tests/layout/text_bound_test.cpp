// The layout bounds text widths without a display; here the bound meets the
// font the view really draws with (Times at the view's size for each scale).
#include "chart_geometry.h"
#include "chart_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// After the test framework: the X headers define macros that its headers use as names.
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace {

// Every byte a chart's strings may hold.
std::string string_bytes()
{
    std::string bytes;
    for (char c = ' '; c <= '~'; ++c)
        if (c != '"' && c != '-' && c != '@' && c != '^' && c != '|')
            bytes += c;
    return bytes;
}

}

TEST(text_width_bound, holds_for_the_real_font_at_every_scale)
{
    fl_open_display();
    const std::string bytes = string_bytes();
    const std::string samples[] = {bytes, "WWWWWWWWWWWWWWWWWWWW", "MMMM%%%%", "b and not a", "alarm_lamp_on_panel",
                                   "(10039)", "not (i1 and i2) or [i3 and not i4]", "10000"};
    for (int scale = layout_scale_min; scale <= layout_scale_max; ++scale) {
        fl_font(FL_TIMES, chart_text_size(scale));
        for (char c : bytes) {
            const std::string one(1, c);
            EXPECT_LE(fl_width(one.c_str()), static_cast<double>(text_width_bound(scale, 1)))
                << "scale " << scale << " byte '" << c << "'";
        }
        for (const std::string& s : samples)
            EXPECT_LE(fl_width(s.c_str()), static_cast<double>(text_width_bound(scale, s.size())))
                << "scale " << scale << ": " << s;
    }
}

TEST(text_width_bound, is_not_far_above_the_widest_byte)
{
    fl_open_display();
    for (int scale = layout_scale_min; scale <= layout_scale_max; ++scale) {
        fl_font(FL_TIMES, chart_text_size(scale));
        double widest = 0;
        for (char c : string_bytes())
            widest = std::max(widest, fl_width(std::string(1, c).c_str()));
        EXPECT_LE(static_cast<double>(text_width_bound(scale, 1)), widest + 2) << "scale " << scale;
    }
}
