// The face the toolkit draws Times with (DejaVu Serif, from
// fonts-dejavu-core), through FreeType: glyphs to draw the PNG with, and
// text widths for both pictures.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <string_view>
#include <utility>
#include <vector>

struct glyph {
    int left, top, advance;
    int width, rows;
    std::vector<unsigned char> coverage;
};

// One face at the sizes asked, glyphs rendered once.
class glyph_font {
public:
    static constexpr const char* file = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

    glyph_font()
    {
        if (FT_Init_FreeType(&library_) != 0)
            library_ = nullptr;
        else if (FT_New_Face(library_, file, 0, &face_) != 0)
            face_ = nullptr;
    }
    ~glyph_font()
    {
        if (face_ != nullptr)
            FT_Done_Face(face_);
        if (library_ != nullptr)
            FT_Done_FreeType(library_);
    }
    glyph_font(const glyph_font&) = delete;
    glyph_font& operator=(const glyph_font&) = delete;

    bool ready() const { return face_ != nullptr; }

    const glyph& at(int size, unsigned char c)
    {
        const auto key = std::make_pair(size, c);
        const auto found = glyphs_.find(key);
        if (found != glyphs_.end())
            return found->second;
        glyph g{};
        if (use(size) && FT_Load_Char(face_, c, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
            const FT_GlyphSlot slot = face_->glyph;
            const FT_Bitmap& b = slot->bitmap;
            g = {slot->bitmap_left, slot->bitmap_top, static_cast<int>((slot->advance.x + 32) >> 6),
                 static_cast<int>(b.width), static_cast<int>(b.rows), {}};
            for (unsigned r = 0; r < b.rows; ++r)
                g.coverage.insert(g.coverage.end(), b.buffer + static_cast<std::ptrdiff_t>(r) * b.pitch,
                                  b.buffer + static_cast<std::ptrdiff_t>(r) * b.pitch + b.width);
        }
        return glyphs_.emplace(key, std::move(g)).first->second;
    }

    // Ascent and descent in whole pixels.
    std::pair<int, int> height(int size)
    {
        if (!use(size))
            return {size, 0};
        const FT_Size_Metrics& m = face_->size->metrics;
        return {static_cast<int>((m.ascender + 63) >> 6), static_cast<int>((-m.descender + 63) >> 6)};
    }

    int width(int size, std::string_view s)
    {
        int w = 0;
        for (char c : s)
            w += at(size, static_cast<unsigned char>(c)).advance;
        return w;
    }

private:
    bool use(int size)
    {
        if (face_ == nullptr || size <= 0)
            return false;
        if (size != size_ && FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size)) != 0)
            return false;
        size_ = size;
        return true;
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    int size_ = 0;
    std::map<std::pair<int, unsigned char>, glyph> glyphs_;
};

