// The chart's whole sheet written as a picture file, without a window: the
// drawing the window shows, at the view's scale, in the colours it last
// gave each step, action and transition. Neither needs a display.
#pragma once

#include "chart_canvas.h"

#include <memory>
#include <ostream>
#include <string>

class glyph_font;
class visugrafcet;

// SVG: one <g> per step, action, transition, sub-link and junction bar
// (its class names the kind), texts as <text> in DejaVu Serif.
class svg_canvas : public chart_canvas {
public:
    explicit svg_canvas(std::ostream& out);
    // Starts the document, w by h pixels; the destructor ends it.
    void open(long long w, long long h);
    ~svg_canvas() override;
    svg_canvas(const svg_canvas&) = delete;
    svg_canvas& operator=(const svg_canvas&) = delete;

    void line(long long xa, long long ya, long long xb, long long yb, unsigned colour) override;
    void rect(long long x, long long y, long long w, long long h, unsigned colour) override;
    void rectf(long long x, long long y, long long w, long long h, unsigned colour) override;
    void text(align where, long long x, long long y, long long w, long long h, unsigned colour, int size,
              std::string_view s) override;
    // Measured in the PNG's font, which a viewer may not have.
    extent measure(int size, std::string_view s) override;
    void begin_part(std::string_view kind, long long index) override;
    void end_part() override;

private:
    std::ostream& out_;
    bool open_ = false;
    std::unique_ptr<glyph_font> font_;
};

// Each writes the file and returns true, or says why not on standard error
// and returns false. The PNG is drawn with FreeType (the DejaVu Serif of
// fonts-dejavu-core) and written with libpng.
bool write_chart_svg(visugrafcet& view, const std::string& path);
bool write_chart_png(visugrafcet& view, const std::string& path);
