// The chart drawn into the current window, clipped to the sheet.
#pragma once

#include "OFL_vision_sheet.h"
#include "chart_canvas.h"

// Bounds coordinates to the range the window can carry, then passes them to the sheet's clipped
// primitives. Texts are drawn in the toolkit's Times font.
class fltk_canvas : public chart_canvas {
public:
    explicit fltk_canvas(const OFL_vision_sheet& sheet) : sheet_(sheet) {}

    void line(long long xa, long long ya, long long xb, long long yb, unsigned colour) override;
    void rect(long long x, long long y, long long w, long long h, unsigned colour) override;
    void rectf(long long x, long long y, long long w, long long h, unsigned colour) override;
    void text(align where, long long x, long long y, long long w, long long h, unsigned colour, int size,
              std::string_view s) override;
    extent measure(int size, std::string_view s) override;

private:
    // This is a reference, so the sheet must outlive the canvas, and later calls see any resize
    // made between draws.
    const OFL_vision_sheet& sheet_;
};
