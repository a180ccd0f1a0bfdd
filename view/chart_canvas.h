// What the chart's drawing needs from a surface: lines, outlined and filled
// rectangles and texts, in the toolkit's colour indices and pixels. The
// window, an SVG file and a PNG image each implement it, so that all three
// show the same drawing.
#pragma once

#include <string_view>

class chart_canvas {
public:
    virtual ~chart_canvas() = default;

    // Text alignment in its box, as the toolkit's: centred, left or right,
    // always centred vertically.
    enum class align { centre = 0, left = 4, right = 8 };

    // Lines are one pixel wide and include both ends; a rectangle covers
    // w by h pixels from its top-left corner (an outline its border only).
    virtual void line(long long xa, long long ya, long long xb, long long yb, unsigned colour) = 0;
    virtual void rect(long long x, long long y, long long w, long long h, unsigned colour) = 0;
    virtual void rectf(long long x, long long y, long long w, long long h, unsigned colour) = 0;
    // Written in the chart's font (Times) at `size` pixels.
    virtual void text(align where, long long x, long long y, long long w, long long h, unsigned colour, int size,
                      std::string_view s) = 0;

    struct extent {
        int w, h;
    };
    virtual extent measure(int size, std::string_view s) = 0;

    // What follows, until end_part, draws one part of the chart: a step, an
    // action, a transition, a sub-link or a junction bar. Only a canvas that
    // keeps structure (SVG) uses it.
    virtual void begin_part(std::string_view /*kind*/, long long /*index*/) {}
    virtual void end_part() {}
};

// Encloses one part of the chart while it lives.
class canvas_part {
public:
    canvas_part(chart_canvas& c, std::string_view kind, long long index) : canvas_(c) { c.begin_part(kind, index); }
    ~canvas_part() { canvas_.end_part(); }
    canvas_part(const canvas_part&) = delete;
    canvas_part& operator=(const canvas_part&) = delete;

private:
    chart_canvas& canvas_;
};
