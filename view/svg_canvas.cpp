/*
 * Writes the sheet as SVG text while the chart is drawn: each primitive becomes one element, with
 * its colour taken from the toolkit's colour map and its text escaped. write_chart_svg sizes the
 * sheet with this same canvas, opens the document and draws it in one pass. It then closes the
 * document when the canvas leaves scope, before the stream is checked. Text measuring loads
 * FreeType only on first use.
 */
#include "chart_picture.h"
#include "glyph_font.h"
#include "visugrafcet.h"

#include <FL/Fl.H>

#include <cstdio>
#include <fstream>
#include <iostream>

using pix = long long;

namespace {

std::string hex_colour(unsigned index)
{
    unsigned char r = 0, g = 0, b = 0;
    Fl::get_color(static_cast<Fl_Color>(index), r, g, b);
    char text[8];
    // Eight bytes hold '#', six hex digits and the terminating null.
    std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
    return text;
}

// Well-formed XML whatever the bytes: characters as the PNG reads them,
// in UTF-8, markup escaped, control characters (which XML forbids) dropped.
std::string escaped(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    // C0 and C1 controls, tab and newline among them, are dropped, as are U+FFFE and U+FFFF. Every
    // other character is encoded again as UTF-8, so a Latin-1 byte E9 becomes C3 A9.
    for (char32_t c : code_points(s)) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFFFE || c == 0xFFFF)
            continue;
        else if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
            out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (c & 0x3F))};
        else
            out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                    static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}

// Pixel centres: a one-pixel stroke through them covers exactly the pixels
// the window's line covers.
std::string centre(pix v)
{
    // For example, 10 becomes 10.5, the centre of pixel column 10.
    return std::to_string(v) + ".5";
}

}

svg_canvas::svg_canvas(std::ostream& out) : out_(out) {}

void svg_canvas::open(pix w, pix h)
{
    open_ = true;
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\" viewBox=\"0 0 " << w
         << ' ' << h << "\" shape-rendering=\"crispEdges\" stroke-width=\"1\" stroke-linecap=\"square\" "
         << "font-family=\"DejaVu Serif, serif\">\n";
}

svg_canvas::~svg_canvas()
{
    if (open_)
        out_ << "</svg>\n";
}

void svg_canvas::line(pix xa, pix ya, pix xb, pix yb, unsigned colour)
{
    out_ << "<line x1=\"" << centre(xa) << "\" y1=\"" << centre(ya) << "\" x2=\"" << centre(xb) << "\" y2=\""
         << centre(yb) << "\" stroke=\"" << hex_colour(colour) << "\"/>\n";
}

void svg_canvas::rect(pix x, pix y, pix w, pix h, unsigned colour)
{
    if (w <= 0 || h <= 0)
        return;
    // Between pixel centres the outline spans w - 1 by h - 1, so with its one-pixel stroke it
    // covers w by h pixels, like the window's rectangle.
    out_ << "<rect x=\"" << centre(x) << "\" y=\"" << centre(y) << "\" width=\"" << w - 1 << "\" height=\"" << h - 1
         << "\" fill=\"none\" stroke=\"" << hex_colour(colour) << "\"/>\n";
}

void svg_canvas::rectf(pix x, pix y, pix w, pix h, unsigned colour)
{
    if (w <= 0 || h <= 0)
        return;
    // A fill uses whole-pixel edges rather than centres, so it covers exactly w by h pixels.
    out_ << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << w << "\" height=\"" << h << "\" fill=\""
         << hex_colour(colour) << "\"/>\n";
}

// Placed as the toolkit places a one-line text: centred vertically on its
// box, the baseline about a third of the size below the middle.
void svg_canvas::text(align where, pix x, pix y, pix w, pix h, unsigned colour, int size, std::string_view s)
{
    if (s.empty())
        return;
    const char* anchor = where == align::left ? "start" : where == align::right ? "end" : "middle";
    const pix at = where == align::left ? x : where == align::right ? x + w : x + w / 2;
    // For example, with y = 100, h = 20 and size 14, the baseline is 100 + 10 + 4 = 114.
    const pix baseline = y + h / 2 + (size * 35) / 100;
    out_ << "<text x=\"" << at << "\" y=\"" << baseline << "\" font-size=\"" << size << "\" text-anchor=\"" << anchor
         << "\" fill=\"" << hex_colour(colour) << "\">" << escaped(s) << "</text>\n";
}

chart_canvas::extent svg_canvas::measure(int size, std::string_view s)
{
    if (!font_)
        font_ = std::make_unique<glyph_font>();
    if (!font_->ready())
        return {static_cast<int>((static_cast<pix>(s.size()) * size * 55) / 100), size + size / 6};
    const auto [ascent, descent] = font_->height(size);
    return {font_->width(size, s), ascent + descent};
}

void svg_canvas::begin_part(std::string_view kind, pix index)
{
    out_ << "<g class=\"" << kind << "\" data-index=\"" << index << "\">\n";
}

void svg_canvas::end_part()
{
    out_ << "</g>\n";
}

bool write_chart_svg(visugrafcet& view, const std::string& path)
{
    std::ofstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "view-chart: cannot write " << path << "\n";
        return false;
    }
    {
        svg_canvas svg(file);
        // The sheet is sized through this canvas, so its text widths come from measure().
        const visugrafcet::size whole = view.sheet_size(view.scale(), svg);
        svg.open(whole.width, whole.height);
        view.draw_sheet(svg, 0, whole.height);
    }
    file.flush();
    if (!file) {
        std::cerr << "view-chart: cannot write " << path << "\n";
        return false;
    }
    return true;
}
