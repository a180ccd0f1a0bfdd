/*
 * Wraps each toolkit drawing call so that it sets the colour and runs inside a clip to the sheet
 * rectangle, which a scoped guard pushes before the call and pops after it. The text calls set the
 * font and size first, and ofl_drw_String only reorders its arguments into ofl_drw_text. Measuring
 * sets the font but draws nothing, so it takes no clip.
 */
#include "OFL_vision_sheet.h"

#include <FL/fl_draw.H>

namespace {

// Clips to the sheet while it lives, when the sheet is not empty.
class sheet_clip {
public:
    // An empty or inverted sheet pushes no clip, so drawing is then bounded only by whatever clip
    // is already in force. The destructor pops only what was pushed, which keeps the toolkit's
    // clip stack balanced.
    explicit sheet_clip(const OFL_vision_sheet& s) : pushed_(s.x0 < s.x1 && s.y0 < s.y1)
    {
        if (pushed_)
            fl_push_clip(s.x0, s.y0, s.x1 - s.x0, s.y1 - s.y0);
    }
    ~sheet_clip()
    {
        if (pushed_)
            fl_pop_clip();
    }
    sheet_clip(const sheet_clip&) = delete;
    sheet_clip& operator=(const sheet_clip&) = delete;

private:
    bool pushed_;
};

// Draws in the colour, inside the sheet.
template <class Draw> void draw_clipped(const OFL_vision_sheet& sheet, unsigned colour, Draw draw)
{
    sheet_clip clip(sheet);
    fl_color(static_cast<Fl_Color>(colour));
    draw();
}

}

void OFL_vision_sheet::ofl_line(int xa, int ya, int xb, int yb, int colour_) const
{
    draw_clipped(*this, static_cast<unsigned>(colour_), [&] { fl_line(xa, ya, xb, yb); });
}

void OFL_vision_sheet::ofl_rect(int x, int y, int w, int h, unsigned colour_) const
{
    draw_clipped(*this, colour_, [&] { fl_rect(x, y, w, h); });
}

void OFL_vision_sheet::ofl_rectf(int x, int y, int w, int h, unsigned colour_) const
{
    draw_clipped(*this, colour_, [&] { fl_rectf(x, y, w, h); });
}

void OFL_vision_sheet::ofl_rectbound(int x, int y, int w, int h, unsigned colour_) const
{
    draw_clipped(*this, colour_, [&] {
        fl_rectf(x, y, w, h);
        // The border is black whatever colour_ is, and it is drawn after the fill so that it lies
        // on top.
        fl_color(FL_BLACK);
        fl_rect(x, y, w, h);
    });
}

void OFL_vision_sheet::ofl_drw_text(unsigned align, int x, int y, int w, int h, unsigned colour_, int size, int font,
                                    const char* text) const
{
    draw_clipped(*this, colour_, [&] {
        fl_font(static_cast<Fl_Font>(font), static_cast<Fl_Fontsize>(size));
        fl_draw(text, x, y, w, h, static_cast<Fl_Align>(align), nullptr, 1);
    });
}

void OFL_vision_sheet::ofl_drw_String(unsigned align, int x, int y, int w, int h, unsigned colour_, int font, int size,
                                      const std::string& text) const
{
    ofl_drw_text(align, x, y, w, h, colour_, size, font, text.c_str());
}

OFL_vision_sheet::extent OFL_vision_sheet::ofl_measure(int font, int size, const std::string& text) const
{
    fl_font(static_cast<Fl_Font>(font), static_cast<Fl_Fontsize>(size));
    int w = 0, h = 0;
    fl_measure(text.c_str(), w, h, 1);
    return {w, h};
}
