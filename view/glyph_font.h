// The face the toolkit draws Times with (DejaVu Serif, from
// fonts-dejavu-core), through FreeType: glyphs to draw the PNG with, and
// text widths for both pictures.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

// left and top place the bitmap relative to the pen on the baseline, and advance is the pen step
// in whole pixels. coverage holds width times rows bytes, row after row, with no padding.
struct glyph {
    int left, top, advance;
    int width, rows;
    std::vector<unsigned char> coverage;
};

// The characters of a UTF-8 text; a byte that starts no valid sequence
// stands for itself (Latin-1), as the toolkit reads it.
inline std::vector<char32_t> code_points(std::string_view s)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
        const unsigned lead = byte(i);
        // The length comes from the lead byte alone. 0xC0 and 0xC1 could only start overlong
        // forms, and 0xF5 and above would pass U+10FFFF, so these count as single bytes.
        const std::size_t n = lead >= 0xF0 && lead < 0xF5   ? 4
                              : lead >= 0xE0 && lead < 0xF0 ? 3
                              : lead >= 0xC2 && lead < 0xE0 ? 2
                                                            : 1;
        // 0x7F >> n keeps the lead byte's payload bits. For example, with n = 3, 0x0F keeps the
        // four low bits of 1110xxxx.
        char32_t c = n == 1 ? lead : lead & (0x7Fu >> n);
        bool valid = n == 1 || i + n <= s.size();
        for (std::size_t k = 1; valid && k < n; ++k) {
            valid = (byte(i + k) & 0xC0) == 0x80;
            c = (c << 6) | (byte(i + k) & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not characters.
        valid = valid && !(n == 3 && c < 0x800) && !(n == 4 && (c < 0x10000 || c > 0x10FFFF)) &&
                !(c >= 0xD800 && c < 0xE000);
        // An invalid sequence consumes only its lead byte, so the bytes after it are read again as
        // new leads. For example, E2 41 gives U+00E2 and then 'A'.
        out.push_back(valid ? c : lead);
        i += valid ? n : 1;
    }
    return out;
}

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

    const glyph& at(int size, char32_t c)
    {
        const auto key = std::make_pair(size, c);
        const auto found = glyphs_.find(key);
        if (found != glyphs_.end())
            return found->second;
        glyph g{};
        // A glyph that fails to load, or a size that cannot be used, is still cached as an empty
        // glyph with zero advance, so it is never retried and draws nothing.
        if (use(size) && FT_Load_Char(face_, c, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
            const FT_GlyphSlot slot = face_->glyph;
            const FT_Bitmap& b = slot->bitmap;
            // advance.x is in 26.6 fixed point, and adding 32 before the shift rounds it. For
            // example, 600 gives (632 >> 6) = 9.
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
        // These are 26.6 values, and +63 then >> 6 rounds them up. The descender is negated
        // because FreeType gives it as negative, below the baseline.
        return {static_cast<int>((m.ascender + 63) >> 6), static_cast<int>((-m.descender + 63) >> 6)};
    }

    int width(int size, std::string_view s)
    {
        int w = 0;
        for (char32_t c : code_points(s))
            w += at(size, c).advance;
        return w;
    }

private:
    bool use(int size)
    {
        if (face_ == nullptr || size <= 0)
            return false;
        // The face has one current size, so FreeType is called only when the size asked for
        // differs from the last one set.
        if (size != size_ && FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size)) != 0)
            return false;
        size_ = size;
        return true;
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    int size_ = 0;
    std::map<std::pair<int, char32_t>, glyph> glyphs_;
};

