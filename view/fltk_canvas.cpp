#include "fltk_canvas.h"

#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <string>

using pix = long long;

namespace {

// The X protocol carries 16-bit coordinates: anything drawn further out
// would wrap around into view. Shapes are cut to this range (which lies far
// outside any sheet, so nothing visible changes); texts beyond it are dropped.
constexpr pix reach = 30000;

constexpr int times = 8;

bool within(pix v)
{
    return v >= -reach && v <= reach;
}

// Cuts the segment to the drawable square; false when nothing is left.
bool cut_to_reach(pix& xa, pix& ya, pix& xb, pix& yb)
{
    double t0 = 0, t1 = 1;
    const double dx = static_cast<double>(xb - xa), dy = static_cast<double>(yb - ya);
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(xa + reach), static_cast<double>(reach - xa),
                         static_cast<double>(ya + reach), static_cast<double>(reach - ya)};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    if (t0 > t1)
        return false;
    const pix ax = xa, ay = ya;
    xa = ax + std::llround(t0 * dx);
    ya = ay + std::llround(t0 * dy);
    xb = ax + std::llround(t1 * dx);
    yb = ay + std::llround(t1 * dy);
    return true;
}

struct cut_box {
    int x, y, w, h;
};

// An edge cut to the drawable range lies outside any sheet, so it is never
// seen; false when nothing is left.
bool cut_to_reach(pix x, pix y, pix w, pix h, cut_box& out)
{
    if (w <= 0 || h <= 0)
        return false;
    const pix left = std::clamp(x, -reach, reach), right = std::clamp(x + w, -reach, reach);
    const pix top = std::clamp(y, -reach, reach), bottom = std::clamp(y + h, -reach, reach);
    if (right <= left || bottom <= top)
        return false;
    out = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left), static_cast<int>(bottom - top)};
    return true;
}

}

void fltk_canvas::line(pix xa, pix ya, pix xb, pix yb, unsigned colour)
{
    if (!(within(xa) && within(ya) && within(xb) && within(yb)) && !cut_to_reach(xa, ya, xb, yb))
        return;
    sheet_.ofl_line(static_cast<int>(xa), static_cast<int>(ya), static_cast<int>(xb), static_cast<int>(yb),
                    static_cast<int>(colour));
}

void fltk_canvas::rect(pix x, pix y, pix w, pix h, unsigned colour)
{
    cut_box b{};
    if (cut_to_reach(x, y, w, h, b))
        sheet_.ofl_rect(b.x, b.y, b.w, b.h, colour);
}

void fltk_canvas::rectf(pix x, pix y, pix w, pix h, unsigned colour)
{
    cut_box b{};
    if (cut_to_reach(x, y, w, h, b))
        sheet_.ofl_rectf(b.x, b.y, b.w, b.h, colour);
}

void fltk_canvas::text(align where, pix x, pix y, pix w, pix h, unsigned colour, int size, std::string_view s)
{
    if (!(within(x) && within(y) && within(x + w) && within(y + h)))
        return;
    sheet_.ofl_drw_String(static_cast<unsigned>(where), static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                          static_cast<int>(h), colour, times, size, std::string(s));
}

chart_canvas::extent fltk_canvas::measure(int size, std::string_view s)
{
    const OFL_vision_sheet::extent e = sheet_.ofl_measure(times, size, std::string(s));
    return {e.w, e.h};
}
