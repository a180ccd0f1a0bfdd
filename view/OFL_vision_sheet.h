// The rectangle every chart drawing is clipped to, and the primitives that
// draw inside it. Each primitive draws at once into the current window.
#pragma once

#include <string>

class OFL_vision_sheet {
public:
    void resize(int x, int y, int w, int h)
    {
        x0 = x;
        y0 = y;
        x1 = x + w;
        y1 = y + h;
    }

    void ofl_line(int xa, int ya, int xb, int yb, int colour_) const;
    void ofl_rect(int x, int y, int w, int h, unsigned colour_) const;
    void ofl_rectf(int x, int y, int w, int h, unsigned colour_) const;
    void ofl_rectbound(int x, int y, int w, int h, unsigned colour_) const;
    // Font and size come in opposite orders in these two.
    void ofl_drw_text(unsigned align, int x, int y, int w, int h, unsigned colour_, int size, int font,
                      const char* text) const;
    void ofl_drw_String(unsigned align, int x, int y, int w, int h, unsigned colour_, int font, int size,
                        const std::string& text) const;

    // The width and height the text takes when drawn at that font and size.
    struct extent {
        int w, h;
    };
    extent ofl_measure(int font, int size, const std::string& text) const;

    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // right and bottom exclusive
};
