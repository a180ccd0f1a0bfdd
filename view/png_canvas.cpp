// The sheet as a PNG, drawn band by band (a tall chart's whole image would
// not fit in memory): each band is a canvas of the sheet's width, lines
// and rectangles set pixel by pixel as the X server sets them, texts
// rendered with FreeType in the font the toolkit uses for Times.
#include "chart_picture.h"
#include "glyph_font.h"
#include "visugrafcet.h"

#include <FL/Fl.H>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>

using pix = long long;

namespace {

// Memory per band is width × 512 × 3 bytes, for example about 1.5 MB for a sheet 1000 pixels wide.
constexpr pix band_rows = 512;

using rgb = std::array<unsigned char, 3>;

rgb colour_of(unsigned index)
{
    rgb c{};
    // Reads the toolkit's colour map, so each index gives the same RGB here as in the window.
    Fl::get_color(static_cast<Fl_Color>(index), c[0], c[1], c[2]);
    return c;
}

// Rows [0, rows) of the sheet's band, RGB.
class band_canvas : public chart_canvas {
public:
    // Every pixel starts at zero. A width or row count of 0, as in the measuring probe, gives an
    // empty buffer.
    band_canvas(pix width, pix rows, glyph_font& f)
        : width_(width), rows_(rows), font_(f), pixels_(static_cast<std::size_t>(width * rows * 3))
    {
    }

    const unsigned char* row(pix y) const { return pixels_.data() + y * width_ * 3; }

    void line(pix xa, pix ya, pix xb, pix yb, unsigned colour) override
    {
        const rgb c = colour_of(colour);
        // Horizontal and vertical lines skip Bresenham, and each one is clipped to the band before
        // its loop, so a line crossing thousands of sheet rows costs only this band's rows.
        if (ya == yb)
            return span(std::min(xa, xb), std::max(xa, xb), ya, c);
        if (xa == xb) {
            for (pix y = std::max(std::min(ya, yb), 0LL), end = std::min(std::max(ya, yb), rows_ - 1); y <= end; ++y)
                set(xa, y, c);
            return;
        }
        // Slanted strokes are short (arrow wings, step marks): Bresenham.
        const pix dx = std::abs(xb - xa), dy = -std::abs(yb - ya), sx = xa < xb ? 1 : -1, sy = ya < yb ? 1 : -1;
        pix err = dx + dy;
        for (;;) {
            set(xa, ya, c);
            if (xa == xb && ya == yb)
                break;
            const pix e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                xa += sx;
            }
            if (e2 <= dx) {
                err += dx;
                ya += sy;
            }
        }
    }

    void rect(pix x, pix y, pix w, pix h, unsigned colour) override
    {
        if (w <= 0 || h <= 0)
            return;
        // Each side runs through the last row or column inside the rectangle, so a 3 by 2
        // rectangle covers columns x to x+2 and rows y to y+1, as chart_canvas specifies.
        line(x, y, x + w - 1, y, colour);
        line(x, y + h - 1, x + w - 1, y + h - 1, colour);
        line(x, y, x, y + h - 1, colour);
        line(x + w - 1, y, x + w - 1, y + h - 1, colour);
    }

    void rectf(pix x, pix y, pix w, pix h, unsigned colour) override
    {
        // Clipped to the band first. span paints the first row, and each later row is copied from
        // it.
        const pix first = std::max(y, 0LL), end = std::min(y + h, rows_);
        const pix left = std::max(x, 0LL), right = std::min(x + w, width_);
        if (first >= end || left >= right)
            return;
        span(left, right - 1, first, colour_of(colour));
        for (pix r = first + 1; r < end; ++r)
            std::copy(at(left, first), at(right, first), at(left, r));
    }

    // Placed as the toolkit places a one-line text in its box.
    void text(align where, pix x, pix y, pix w, pix h, unsigned colour, int size, std::string_view s) override
    {
        const auto [ascent, descent] = font_.height(size);
        // The box's spare height is split above and below the text's full height. For example,
        // with h = 20, ascent 13 and descent 4, tall is 17 and the baseline is y + 1 + 13 = y +
        // 14.
        const pix tall = ascent + descent, baseline = y + (h - tall) / 2 + tall - descent;
        // A text that lies wholly outside the band is skipped. A text that is partly visible is
        // drawn, and blend() clips its pixels.
        if (baseline + descent < 0 || baseline - ascent >= rows_ || !font_.ready())
            return;
        const pix written = font_.width(size, s);
        // For example, with w = 50 and a written width of 31, a centred text starts its pen at x +
        // 9.
        pix pen = where == align::left ? x : where == align::right ? x + w - written : x + (w - written) / 2;
        const rgb c = colour_of(colour);
        for (char32_t ch : code_points(s)) {
            const glyph& g = font_.at(size, ch);
            for (int r = 0; r < g.rows; ++r)
                for (int k = 0; k < g.width; ++k)
                    blend(pen + g.left + k, baseline - g.top + r, c,
                          g.coverage[static_cast<std::size_t>(r * g.width + k)]);
            pen += g.advance;
        }
    }

    extent measure(int size, std::string_view s) override
    {
        const auto [ascent, descent] = font_.height(size);
        return {font_.width(size, s), ascent + descent};
    }

private:
    unsigned char* at(pix x, pix y) { return pixels_.data() + (y * width_ + x) * 3; }

    void set(pix x, pix y, const rgb& c)
    {
        if (x >= 0 && x < width_ && y >= 0 && y < rows_)
            std::copy(c.begin(), c.end(), at(x, y));
    }

    void span(pix left, pix right, pix y, const rgb& c)
    {
        if (y < 0 || y >= rows_)
            return;
        for (pix x = std::max(left, 0LL), end = std::min(right, width_ - 1); x <= end; ++x)
            std::copy(c.begin(), c.end(), at(x, y));
    }

    void blend(pix x, pix y, const rgb& c, unsigned coverage)
    {
        if (coverage == 0 || x < 0 || x >= width_ || y < 0 || y >= rows_)
            return;
        unsigned char* p = at(x, y);
        for (std::size_t i = 0; i < 3; ++i)
            p[i] = static_cast<unsigned char>((c[i] * coverage + p[i] * (255 - coverage) + 127) / 255);
    }

    pix width_, rows_;
    glyph_font& font_;
    std::vector<unsigned char> pixels_;
};

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// libpng reports errors by longjmp back here: the band lives in this
// function's scope, so that no destructor is skipped on the way.
bool write_rows(std::FILE* file, visugrafcet& view, pix width, pix height, glyph_font& glyphs)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Declared before setjmp so that it already exists if libpng jumps back. Whatever band is held
    // is freed when the function returns.
    std::unique_ptr<band_canvas> band;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // Runs of one colour are what a chart is made of: run-length coding
    // keeps them as small as full deflate does, at a fraction of its time.
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Each band is a new canvas, so nothing drawn for one band carries into the next. The last
    // band may be shorter: a sheet of 1200 rows gives bands of 512, 512 and 176 rows.
    for (pix top = 0; top < height; top += band_rows) {
        const pix rows = std::min(band_rows, height - top);
        band = std::make_unique<band_canvas>(width, rows, glyphs);
        view.draw_sheet(*band, top, top + rows);
        for (pix y = 0; y < rows; ++y)
            png_write_row(png, band->row(y));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}

bool write_chart_png(visugrafcet& view, const std::string& path)
{
    glyph_font glyphs;
    if (!glyphs.ready()) {
        std::cerr << "view-chart: cannot load the font " << glyph_font::file << "\n";
        return false;
    }
    // An empty band that serves only to measure texts while the sheet is sized.
    band_canvas probe(0, 0, glyphs);
    const visugrafcet::size whole = view.sheet_size(view.scale(), probe);
    // A width above 1000000 or a height above 100000000 is refused before the file is created.
    if (whole.width <= 0 || whole.height <= 0 || whole.width > 1000000 || whole.height > 100000000) {
        std::cerr << "view-chart: a sheet of " << whole.width << " by " << whole.height << " pixels is no picture\n";
        return false;
    }
    const std::unique_ptr<std::FILE, file_closer> file(std::fopen(path.c_str(), "wb"));
    // A failed open, a libpng error and a failed flush all give the same message. file_closer
    // closes the file on every path.
    if (!file || !write_rows(file.get(), view, whole.width, whole.height, glyphs) || std::fflush(file.get()) != 0) {
        std::cerr << "view-chart: cannot write " << path << "\n";
        return false;
    }
    return true;
}
