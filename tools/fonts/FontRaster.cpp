// FontRaster — recipe parsing and glyph drawing: shadow under outline under the gradient fill.
#include "FontRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace fontraster {

// Turns recipe text into font styles, then draws each style's glyphs into RGBA images with
// FreeType and describes them as BMFont text. parseRecipe fills a Recipe, and renderFont takes one
// of its styles, works out the pixel metrics and calls bakeGlyph per character. bakeGlyph gets
// coverage bitmaps from renderCoverage and layers colours over them with blendOver. Glyphs leave
// renderFont without a place, so the caller must set x, y and page before calling fntText. A
// BakedFont keeps a pointer to its style, which must outlive it.
static bool parseColor(const std::string& text, Rgba& out) {
    if (text.size() != 7 && text.size() != 9)
        return false;
    if (text[0] != '#')
        return false;
    // Alpha starts at 255, so the seven-character form #RRGGBB comes out opaque and only #RRGGBBAA
    // overwrites it.
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t k = 0; k * 2 + 1 < text.size(); ++k) {
        const std::string byte = text.substr(1 + k * 2, 2);
        char* end = nullptr;
        v[k] = static_cast<unsigned>(std::strtoul(byte.c_str(), &end, 16));
        if (*end != '\0')
            return false;
    }
    // Reached only when every digit pair parsed, so a failed call leaves out untouched. For
    // example, #FF8000 gives 1, 0.502, 0 and alpha 1.
    out = {v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
    return true;
}

// Both numbers must be read for success; "3" alone gives a count of 1 and fails, though a has been
// written by then.
static bool parsePair(const std::string& text, float& a, float& b) {
    return std::sscanf(text.c_str(), "%f,%f", &a, &b) == 2;
}

// Fonts are appended to the recipe as their lines pass, so after a failure it still holds those
// from earlier lines.
bool parseRecipe(const std::string& text, Recipe& recipe) {
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        // getline removes only the line feed, so the carriage return of a CRLF file would
        // otherwise stick to the last value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A # starts a comment only as the first visible character, which leaves it free for
        // colour values later in a line.
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        // Everything after the six characters of the keyword is kept, inner spaces included, and
        // several such lines add up.
        if (line.compare(first, 6, "extra ") == 0) {
            recipe.extra += line.substr(first + 6);
            continue;
        }
        std::istringstream words(line);
        FontStyle style;
        words >> style.name;
        std::string word;
        // Words split at white space, so no value can hold a space. Keys apply from left to right:
        // fill sets both gradient ends, and a later top or bottom replaces one of them.
        while (words >> word) {
            const size_t eq = word.find('=');
            if (eq == std::string::npos) {
                std::fprintf(stderr, "fonts recipe line %d: expected key=value, got '%s'\n", lineNo,
                             word.c_str());
                return false;
            }
            const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
            bool ok = true;
            if (key == "size")
                style.size = std::strtof(value.c_str(), nullptr);
            else if (key == "face")
                style.bold = value == "bold", ok = value == "bold" || value == "regular";
            else if (key == "glyphs")
                style.asciiOnly = value == "ascii", ok = value == "ascii" || value == "all";
            else if (key == "top")
                ok = parseColor(value, style.top);
            else if (key == "bottom")
                ok = parseColor(value, style.bottom);
            else if (key == "fill")
                ok = parseColor(value, style.top), style.bottom = style.top;
            else if (key == "outline")
                style.outline = std::strtof(value.c_str(), nullptr);
            else if (key == "outline_color")
                ok = parseColor(value, style.outlineColor);
            else if (key == "shadow")
                ok = parsePair(value, style.shadowX, style.shadowY);
            else if (key == "shadow_color")
                ok = parseColor(value, style.shadowColor);
            else if (key == "spacing")
                style.spacing = std::strtof(value.c_str(), nullptr);
            else if (key == "line")
                style.lineSpacing = std::strtof(value.c_str(), nullptr);
            else if (key == "page")
                style.page = value, ok = value.rfind("font_", 0) == 0 && value.find('/') == std::string::npos;
            else if (key == "atlas")
                style.atlas = value, ok = value.rfind("map_", 0) == 0 && value.find('/') == std::string::npos;
            else
                ok = false;
            if (!ok) {
                std::fprintf(stderr, "fonts recipe line %d: bad '%s'\n", lineNo, word.c_str());
                return false;
            }
        }
        // Checked once the whole line is read, so keys may come in any order. The limits are
        // inclusive and in design units: size 200 means 400 pixels at a density of 2.
        if (style.size < 4 || style.size > 200 || style.outline < 0 || style.outline > 20) {
            std::fprintf(stderr, "fonts recipe line %d: size or outline out of range\n", lineNo);
            return false;
        }
        if (!style.atlas.empty() && (!style.asciiOnly || !style.page.empty())) {
            // An atlas carries a small fixed set of glyphs, and they have no page of their own.
            std::fprintf(stderr, "fonts recipe line %d: atlas= needs glyphs=ascii and no page=\n", lineNo);
            return false;
        }
        recipe.fonts.push_back(style);
    }
    // A recipe with no font line fails too, without a message from here.
    return !recipe.fonts.empty();
}

namespace {

// A coverage bitmap with its origin: `left` pixels right of the pen, `top` pixels above the baseline.
struct Coverage {
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<unsigned char> alpha;

    // x is in pen coordinates, but yFromTop is a row index counted from the bitmap's own top.
    // Anything outside reads as empty, so callers can sample shifted positions without checking
    // bounds.
    float at(int x, int yFromTop) const {
        const int c = x - left, r = yFromTop;
        if (c < 0 || c >= width || r < 0 || r >= rows)
            return 0.f;
        return alpha[static_cast<size_t>(r) * width + c] / 255.f;
    }
};

// Works on a copy because stroking and rasterising replace the glyph they are given; bakeGlyph
// needs the same source for both the fill and the border.
bool renderCoverage(FT_Glyph source, FT_Stroker stroker, Coverage& out) {
    FT_Glyph glyph = nullptr;
    if (FT_Glyph_Copy(source, &glyph) != 0)
        return false;
    // The third argument picks the outside border, so the result is the whole letter grown by the
    // stroker's radius, not a hollow ring.
    if (stroker != nullptr && FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) != 0) {
        FT_Done_Glyph(glyph);
        return false;
    }
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(glyph);
        return false;
    }
    const auto* bmp = reinterpret_cast<FT_BitmapGlyph>(glyph);
    out.left = bmp->left;
    out.top = bmp->top;
    out.width = static_cast<int>(bmp->bitmap.width);
    out.rows = static_cast<int>(bmp->bitmap.rows);
    out.alpha.assign(static_cast<size_t>(out.width) * out.rows, 0);
    for (int r = 0; r < out.rows; ++r) {
        // Source rows are pitch bytes apart, which can differ from the width, so rows are copied
        // one by one into a tightly packed array.
        const unsigned char* src = bmp->bitmap.buffer + static_cast<ptrdiff_t>(r) * bmp->bitmap.pitch;
        std::copy(src, src + out.width, out.alpha.begin() + static_cast<ptrdiff_t>(r) * out.width);
    }
    FT_Done_Glyph(glyph);
    return true;
}

// Source-over blending with colours not multiplied by alpha, hence the division by the resulting
// alpha. White at half coverage over opaque black gives 0.5 grey with alpha 1.
void blendOver(Rgba& dst, const Rgba& src, float coverage) {
    const float sa = src.a * coverage;
    // Also keeps oa above zero for the divisions below.
    if (sa <= 0.f)
        return;
    const float oa = sa + dst.a * (1.f - sa);
    dst.r = (src.r * sa + dst.r * dst.a * (1.f - sa)) / oa;
    dst.g = (src.g * sa + dst.g * dst.a * (1.f - sa)) / oa;
    dst.b = (src.b * sa + dst.b * dst.a * (1.f - sa)) / oa;
    dst.a = oa;
}

unsigned char toByte(float v) {
    return static_cast<unsigned char>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

// Draws one glyph in the font's style: shadow under outline under the gradient fill.
bool bakeGlyph(FT_Face face, FT_Stroker stroker, const FontStyle& style, const FontMetrics& m, char32_t cp,
               BakedGlyph& out) {
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    // Index 0 means the face has no such character; renderFont reports it and carries on with the
    // rest.
    if (index == 0)
        return false;
    // Embedded bitmaps are refused because the stroker needs an outline to work on.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0)
        return false;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0)
        return false;
    Coverage fill, border;
    bool ok = renderCoverage(glyph, nullptr, fill);
    if (ok && stroker != nullptr)
        ok = renderCoverage(glyph, stroker, border);
    FT_Done_Glyph(glyph);
    if (!ok)
        return false;

    out.id = cp;
    // The advance is in 1/64 pixel, and adding 32 before the shift rounds it: 813 (12.7 pixels)
    // becomes 13. The outline and spacing widen it further.
    out.xadvance = static_cast<int>((face->glyph->advance.x + 32) >> 6) + m.outlinePx +
                   static_cast<int>(std::lround(style.spacing * kDensity));
    // The shadow is cast by the outermost silhouette, which is the border when there is an
    // outline.
    const Coverage& shape = stroker != nullptr ? border : fill;
    if (shape.width == 0 || shape.rows == 0) {
        out.width = out.height = 0;
        out.xoffset = out.yoffset = 0;
        return true; // a blank such as a space: only its advance matters
    }
    const bool shadow = style.shadowColor.a > 0.f && (style.shadowX != 0.f || style.shadowY != 0.f);
    const int sdx = static_cast<int>(std::lround(style.shadowX * kDensity));
    const int sdy = static_cast<int>(std::lround(style.shadowY * kDensity));

    // Bounds in pen coordinates (x right, y up from the baseline), one pixel of margin each side.
    int minX = std::min(fill.left, shape.left),
        maxX = std::max(fill.left + fill.width, shape.left + shape.width);
    int maxY = std::max(fill.top, shape.top), minY = std::min(fill.top - fill.rows, shape.top - shape.rows);
    // sdy points down while these bounds run upwards, so it is subtracted from both vertical
    // edges.
    if (shadow) {
        minX = std::min(minX, shape.left + sdx);
        maxX = std::max(maxX, shape.left + shape.width + sdx);
        maxY = std::max(maxY, shape.top - sdy);
        minY = std::min(minY, shape.top - shape.rows - sdy);
    }
    minX -= 1, maxX += 1, maxY += 1, minY -= 1;
    out.width = maxX - minX;
    out.height = maxY - minY;
    out.xoffset = minX;
    // Distance from the top of the line down to the image: base 48 and maxY 36 give 12.
    out.yoffset = m.base - maxY;
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);

    // The gradient spans the ink of a full-height character, the same for every glyph of the font.
    const float inkTop = 0.88f * m.px + m.outlinePx, inkBottom = -0.12f * m.px - m.outlinePx;
    for (int cy = 0; cy < out.height; ++cy) {
        const int rowTop = maxY - cy; // top edge of this pixel row, above the baseline
        const float t = std::clamp((inkTop - (rowTop - 0.5f)) / (inkTop - inkBottom), 0.f, 1.f);
        const Rgba fillColor{style.top.r + (style.bottom.r - style.top.r) * t,
                             style.top.g + (style.bottom.g - style.top.g) * t,
                             style.top.b + (style.bottom.b - style.top.b) * t,
                             style.top.a + (style.bottom.a - style.top.a) * t};
        for (int cx = 0; cx < out.width; ++cx) {
            const int x = minX + cx;
            // Each pixel starts transparent and is layered back to front. The border also lies
            // beneath the fill, so the fill's soft edges blend into the outline colour.
            Rgba px;
            if (shadow)
                blendOver(px, style.shadowColor, shape.at(x - sdx, shape.top - rowTop - sdy));
            if (stroker != nullptr)
                blendOver(px, style.outlineColor, border.at(x, border.top - rowTop));
            blendOver(px, fillColor, fill.at(x, fill.top - rowTop));
            unsigned char* dst = &out.rgba[(static_cast<size_t>(cy) * out.width + cx) * 4];
            dst[0] = toByte(px.r), dst[1] = toByte(px.g), dst[2] = toByte(px.b), dst[3] = toByte(px.a);
        }
    }
    return true;
}

} // namespace

// Each call opens its own FreeType library and face, so the baker's worker threads share no
// FreeType state. It fails only when the library or face cannot be opened; a glyph that cannot be
// drawn is logged and left out.
bool renderFont(const FontStyle& style, const std::string& facePath, int faceIndex,
                const std::vector<char32_t>& glyphSet, BakedFont& out, std::string& error) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        error = "FreeType init failed";
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(lib, facePath.c_str(), faceIndex, &face) != 0) {
        FT_Done_FreeType(lib);
        error = "cannot open face " + facePath;
        return false;
    }
    FontMetrics& m = out.metrics;
    m.px = static_cast<int>(std::lround(style.size * kDensity));
    m.outlinePx = static_cast<int>(std::lround(style.outline * kDensity));
    m.lineHeight = static_cast<int>(std::lround(m.px * style.lineSpacing)) + m.outlinePx;
    // Puts the baseline 0.88 em down and centres the em in the line. Size 24 with spacing 1.25
    // gives px 48, line height 60 and base 48.
    m.base = static_cast<int>(std::lround(m.px * 0.88f + (m.lineHeight - m.px) * 0.5f));
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(m.px));
    FT_Stroker stroker = nullptr;
    // A null stroker is how bakeGlyph knows there is no outline. The radius is in 1/64 pixel: an
    // outline of 2 units becomes 256, or 4 pixels.
    if (style.outline > 0) {
        FT_Stroker_New(lib, &stroker);
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(style.outline * kDensity * 64),
                       FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    }
    out.style = &style;
    for (char32_t cp : glyphSet) {
        if (style.asciiOnly && cp > 0x7E)
            continue;
        BakedGlyph g;
        if (bakeGlyph(face, stroker, style, m, cp, g))
            out.glyphs.push_back(std::move(g));
        else
            std::fprintf(stderr, "bake_fonts: %s has no glyph for U+%04X\n", style.name.c_str(),
                         static_cast<unsigned>(cp));
    }
    // The stroker and face belong to the library, so they are released before it.
    if (stroker != nullptr)
        FT_Stroker_Done(stroker);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return true;
}

// Sorts the font's glyphs in place, so pointers into that vector then refer to other glyphs. The
// baker writes its page pictures through such pointers before it calls this.
std::string fntText(BakedFont& font, int pageW, int pageH, const std::vector<std::string>& pageFiles) {
    const FontStyle& style = *font.style;
    const FontMetrics& m = font.metrics;
    std::ostringstream fnt;
    fnt << "info face=\"Noto Sans CJK SC\" size=" << m.px << " bold=" << (style.bold ? 1 : 0)
        << " italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=" << kGap
        << "," << kGap << " outline=" << m.outlinePx << "\n";
    fnt << "common lineHeight=" << m.lineHeight << " base=" << m.base << " scaleW=" << pageW
        << " scaleH=" << pageH << " pages=" << pageFiles.size()
        << " packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0 scale=" << kDensity << "\n";
    // Page ids are positions in pageFiles, so the files must be in the same order as the page
    // numbers stored in the glyphs.
    for (std::size_t p = 0; p < pageFiles.size(); ++p)
        fnt << "page id=" << p << " file=\"" << pageFiles[p] << "\"\n";
    fnt << "chars count=" << font.glyphs.size() << "\n";
    std::sort(font.glyphs.begin(), font.glyphs.end(),
              [](const BakedGlyph& a, const BakedGlyph& b) { return a.id < b.id; });
    // Blank glyphs get a line as well, with zero size, because their advance still moves the pen.
    for (const BakedGlyph& g : font.glyphs) {
        fnt << "char id=" << static_cast<unsigned>(g.id) << " x=" << g.x << " y=" << g.y
            << " width=" << g.width << " height=" << g.height << " xoffset=" << g.xoffset
            << " yoffset=" << g.yoffset << " xadvance=" << g.xadvance << " page=" << g.page << " chnl=15\n";
    }
    return fnt.str();
}

// Gives 95 characters, ending at 0x7E, the same upper limit renderFont applies to ASCII-only
// styles.
std::vector<char32_t> asciiGlyphs() {
    std::vector<char32_t> set;
    for (char32_t c = 0x20; c <= 0x7E; ++c)
        set.push_back(c);
    return set;
}

} // namespace fontraster
