// bake_fonts — bakes the game's bitmap fonts (AngelCode BMFont text + RGBA pages) from Noto Sans CJK
//
// The glyph set is gathered from the game's own sources and level files, so a new string never shows a
// missing character. The style of each font (size, weight, gradient fill, outline, shadow) comes from the
// recipe in assets/fonts. The bake is skipped when neither the recipe, the faces nor the glyph set changed.

#include "GlyphScan.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Bump when the baking itself changes, so old outputs are never taken for current ones.
constexpr const char* kBakerVersion = "bake_fonts 4";
// Pixels per design unit of every page.
constexpr int kDensity = 2;
// Empty pixels kept between glyphs so that filtered sampling never bleeds a neighbour in.
constexpr int kGap = 2;
// The widest and tallest page: every texture size a renderer of the game's hosts takes.
constexpr int kMaxPage = 2048;

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

struct FontStyle {
    std::string name;
    float size = 24;  // em size in design units
    bool bold = true; // Bold face, else Regular
    bool asciiOnly = false;
    Rgba top{1, 1, 1, 1}, bottom{1, 1, 1, 1};
    float outline = 0; // outline width in design units
    Rgba outlineColor{0, 0, 0, 1};
    float shadowX = 0, shadowY = 0; // shadow offset in design units, y pointing down
    Rgba shadowColor{0, 0, 0, 0.5f};
    float spacing = 0; // extra advance in design units
    float lineSpacing = 1.25f;
    std::string page; // fonts naming one page set share its pictures; "" is a page set of its own

    // The base name of the page pictures (BASE_0.png, BASE_1.png...).
    const std::string& pageBase() const { return page.empty() ? name : page; }
};

struct Recipe {
    std::vector<FontStyle> fonts;
    std::string extra; // characters every text font carries even when no string uses them yet
};

bool readFile(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool parseColor(const std::string& text, Rgba& out) {
    if (text.size() != 7 && text.size() != 9)
        return false;
    if (text[0] != '#')
        return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t k = 0; k * 2 + 1 < text.size(); ++k) {
        const std::string byte = text.substr(1 + k * 2, 2);
        char* end = nullptr;
        v[k] = static_cast<unsigned>(std::strtoul(byte.c_str(), &end, 16));
        if (*end != '\0')
            return false;
    }
    out = {v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
    return true;
}

bool parsePair(const std::string& text, float& a, float& b) {
    return std::sscanf(text.c_str(), "%f,%f", &a, &b) == 2;
}

bool parseRecipe(const std::string& text, Recipe& recipe) {
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        if (line.compare(first, 6, "extra ") == 0) {
            recipe.extra += line.substr(first + 6);
            continue;
        }
        std::istringstream words(line);
        FontStyle style;
        words >> style.name;
        std::string word;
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
            else
                ok = false;
            if (!ok) {
                std::fprintf(stderr, "fonts recipe line %d: bad '%s'\n", lineNo, word.c_str());
                return false;
            }
        }
        if (style.size < 4 || style.size > 200 || style.outline < 0 || style.outline > 20) {
            std::fprintf(stderr, "fonts recipe line %d: size or outline out of range\n", lineNo);
            return false;
        }
        recipe.fonts.push_back(style);
    }
    return !recipe.fonts.empty();
}

// One glyph's finished RGBA image and its placement on the line, in pixels.
struct BakedGlyph {
    char32_t id = 0;
    int width = 0, height = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    std::vector<unsigned char> rgba;
    int page = 0, x = 0, y = 0;
};

// A coverage bitmap with its origin: `left` pixels right of the pen, `top` pixels above the baseline.
struct Coverage {
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<unsigned char> alpha;

    float at(int x, int yFromTop) const {
        const int c = x - left, r = yFromTop;
        if (c < 0 || c >= width || r < 0 || r >= rows)
            return 0.f;
        return alpha[static_cast<size_t>(r) * width + c] / 255.f;
    }
};

bool renderCoverage(FT_Glyph source, FT_Stroker stroker, Coverage& out) {
    FT_Glyph glyph = nullptr;
    if (FT_Glyph_Copy(source, &glyph) != 0)
        return false;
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
        const unsigned char* src = bmp->bitmap.buffer + static_cast<ptrdiff_t>(r) * bmp->bitmap.pitch;
        std::copy(src, src + out.width, out.alpha.begin() + static_cast<ptrdiff_t>(r) * out.width);
    }
    FT_Done_Glyph(glyph);
    return true;
}

void blendOver(Rgba& dst, const Rgba& src, float coverage) {
    const float sa = src.a * coverage;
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

struct FontMetrics {
    int px = 0, outlinePx = 0, lineHeight = 0, base = 0;
};

// Draws one glyph in the font's style: shadow under outline under the gradient fill.
bool bakeGlyph(FT_Face face, FT_Stroker stroker, const FontStyle& style, const FontMetrics& m, char32_t cp,
               BakedGlyph& out) {
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0)
        return false;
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
    out.xadvance = static_cast<int>((face->glyph->advance.x + 32) >> 6) + m.outlinePx +
                   static_cast<int>(std::lround(style.spacing * kDensity));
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

bool writePng(const fs::path& path, int w, int h, const std::vector<unsigned char>& rgba) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, &rgba[static_cast<size_t>(y) * w * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// One set of page pictures and the glyphs of every font drawn on it.
struct PageSet {
    std::string base;
    int width = 0, height = 0, pages = 0;
};

// Shelf-packs glyphs, tallest first, onto pages sized to them: about square for the area they cover, at
// most kMaxPage a side, the height trimmed to the last shelf when one page holds them all.
void packGlyphs(std::vector<BakedGlyph*> order, PageSet& set) {
    long long area = 0;
    int widest = 0;
    for (const BakedGlyph* g : order) {
        area += static_cast<long long>(g->width + kGap) * (g->height + kGap);
        widest = std::max(widest, g->width + 2 * kGap);
    }
    std::stable_sort(order.begin(), order.end(), [](const BakedGlyph* a, const BakedGlyph* b) {
        return a->height != b->height ? a->height > b->height : a->id < b->id;
    });
    // A little over the square root leaves room for the ragged ends of the shelves.
    int width = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area) * 1.08)));
    width = std::clamp((width + 15) / 16 * 16, std::max(16, widest), kMaxPage);
    int page = 0, x = kGap, y = kGap, shelf = 0;
    for (BakedGlyph* g : order) {
        if (g->width == 0 || g->height == 0) {
            g->page = 0, g->x = 0, g->y = 0;
            continue;
        }
        if (x + g->width + kGap > width) {
            x = kGap, y += shelf + kGap, shelf = 0;
        }
        if (y + g->height + kGap > kMaxPage) {
            ++page, x = kGap, y = kGap, shelf = 0;
        }
        g->page = page, g->x = x, g->y = y;
        x += g->width + kGap;
        shelf = std::max(shelf, g->height);
    }
    set.width = width;
    set.pages = page + 1;
    set.height = set.pages == 1 ? y + shelf + kGap : kMaxPage;
}

// One font's glyphs drawn in its style, before they have a place on a page.
struct BakedFont {
    const FontStyle* style = nullptr;
    FontMetrics metrics;
    std::vector<BakedGlyph> glyphs;
};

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
    m.base = static_cast<int>(std::lround(m.px * 0.88f + (m.lineHeight - m.px) * 0.5f));
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(m.px));
    FT_Stroker stroker = nullptr;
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
    if (stroker != nullptr)
        FT_Stroker_Done(stroker);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return true;
}

bool writePages(const PageSet& set, const std::vector<const BakedGlyph*>& glyphs, const fs::path& outDir,
                std::string& error) {
    std::vector<std::vector<unsigned char>> pixels(
        set.pages, std::vector<unsigned char>(static_cast<size_t>(set.width) * set.height * 4, 0));
    for (const BakedGlyph* g : glyphs) {
        for (int r = 0; r < g->height; ++r) {
            std::copy_n(&g->rgba[static_cast<size_t>(r) * g->width * 4], g->width * 4,
                        &pixels[g->page][(static_cast<size_t>(g->y + r) * set.width + g->x) * 4]);
        }
    }
    for (int p = 0; p < set.pages; ++p) {
        const std::string file = set.base + "_" + std::to_string(p) + ".png";
        if (!writePng(outDir / file, set.width, set.height, pixels[p])) {
            error = "cannot write " + file;
            return false;
        }
    }
    // A page set that lost pages must not leave old ones behind.
    for (int p = set.pages; p < set.pages + 8; ++p)
        fs::remove(outDir / (set.base + "_" + std::to_string(p) + ".png"));
    return true;
}

bool writeFnt(BakedFont& font, const PageSet& set, const fs::path& outDir, std::string& error) {
    const FontStyle& style = *font.style;
    const FontMetrics& m = font.metrics;
    std::ostringstream fnt;
    fnt << "info face=\"Noto Sans CJK SC\" size=" << m.px << " bold=" << (style.bold ? 1 : 0)
        << " italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=" << kGap
        << "," << kGap << " outline=" << m.outlinePx << "\n";
    fnt << "common lineHeight=" << m.lineHeight << " base=" << m.base << " scaleW=" << set.width
        << " scaleH=" << set.height << " pages=" << set.pages
        << " packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0 scale=" << kDensity << "\n";
    for (int p = 0; p < set.pages; ++p)
        fnt << "page id=" << p << " file=\"" << set.base << "_" << p << ".png\"\n";
    if (set.base != style.name) {
        // Pages of its own from before it shared a page set.
        for (int p = 0; p < 8; ++p)
            fs::remove(outDir / (style.name + "_" + std::to_string(p) + ".png"));
    }
    fnt << "chars count=" << font.glyphs.size() << "\n";
    std::sort(font.glyphs.begin(), font.glyphs.end(),
              [](const BakedGlyph& a, const BakedGlyph& b) { return a.id < b.id; });
    for (const BakedGlyph& g : font.glyphs) {
        fnt << "char id=" << static_cast<unsigned>(g.id) << " x=" << g.x << " y=" << g.y
            << " width=" << g.width << " height=" << g.height << " xoffset=" << g.xoffset
            << " yoffset=" << g.yoffset << " xadvance=" << g.xadvance << " page=" << g.page << " chnl=15\n";
    }
    std::ofstream out(outDir / (style.name + ".fnt"), std::ios::binary);
    out << fnt.str();
    if (!out) {
        error = "cannot write " + style.name + ".fnt";
        return false;
    }
    return true;
}

// Packs and writes one page set with the fonts drawn on it.
bool writePageSet(const std::string& base, std::vector<BakedFont*> fonts, const fs::path& outDir,
                  std::string& error) {
    PageSet set;
    set.base = base;
    std::vector<BakedGlyph*> glyphs;
    for (BakedFont* f : fonts) {
        for (BakedGlyph& g : f->glyphs)
            glyphs.push_back(&g);
    }
    packGlyphs(glyphs, set);
    if (!writePages(set, std::vector<const BakedGlyph*>(glyphs.begin(), glyphs.end()), outDir, error))
        return false;
    for (BakedFont* f : fonts) {
        if (!writeFnt(*f, set, outDir, error))
            return false;
    }
    return true;
}

unsigned long long fnv1a(const std::string& data, unsigned long long h = 1469598103934665603ULL) {
    for (unsigned char c : data) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

int usage() {
    std::fprintf(stderr, "usage: bake_fonts --recipe FILE --sources LIST --regular TTC --bold TTC --face N "
                         "--out DIR --stamp FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    for (int i = 1; i + 1 < argc; i += 2)
        args[argv[i]] = argv[i + 1];
    for (const char* key : {"--recipe", "--sources", "--regular", "--bold", "--face", "--out", "--stamp"}) {
        if (args.count(key) == 0)
            return usage();
    }
    std::string recipeText, listText;
    Recipe recipe;
    if (!readFile(args["--recipe"], recipeText) || !parseRecipe(recipeText, recipe)) {
        std::fprintf(stderr, "bake_fonts: cannot read the recipe %s\n", args["--recipe"].c_str());
        return 1;
    }
    if (!readFile(args["--sources"], listText)) {
        std::fprintf(stderr, "bake_fonts: cannot read the source list %s\n", args["--sources"].c_str());
        return 1;
    }
    // Every printable ASCII character, the recipe's extras, and what the sources and level files use.
    std::set<char32_t> set;
    for (char32_t c = 0x20; c <= 0x7E; ++c)
        set.insert(c);
    glyphscan::decodeUtf8(recipe.extra, set);
    set.erase(U'\r');
    std::istringstream list(listText);
    std::string path;
    while (std::getline(list, path)) {
        if (path.empty())
            continue;
        std::string content;
        if (!readFile(path, content)) {
            std::fprintf(stderr, "bake_fonts: cannot read %s\n", path.c_str());
            return 1;
        }
        glyphscan::collectFromFile(path, content, set);
    }
    const std::vector<char32_t> glyphSet(set.begin(), set.end());

    std::string key = std::string(kBakerVersion) + "\n" + recipeText + "\n" + args["--regular"] + "\n" +
                      args["--bold"] + "\n" + args["--face"] + "\n";
    for (const char* face : {"--regular", "--bold"}) {
        std::error_code ec;
        key += std::to_string(fs::file_size(args[face], ec)) + "\n";
    }
    for (char32_t cp : glyphSet)
        key += std::to_string(static_cast<unsigned>(cp)) + ",";
    const std::string stampText = std::to_string(fnv1a(key)) + "\n";
    const fs::path outDir = args["--out"];
    std::string oldStamp;
    bool current = readFile(args["--stamp"], oldStamp) && oldStamp == stampText;
    for (const FontStyle& style : recipe.fonts)
        current = current && fs::exists(outDir / (style.name + ".fnt")) &&
                  fs::exists(outDir / (style.pageBase() + "_0.png"));
    if (current) {
        // Nothing the fonts are made of changed: mark them current without baking again.
        fs::last_write_time(args["--stamp"], fs::file_time_type::clock::now());
        return 0;
    }

    fs::create_directories(outDir);
    const int faceIndex = std::atoi(args["--face"].c_str());
    const std::string regularFace = args["--regular"], boldFace = args["--bold"];
    std::vector<BakedFont> baked(recipe.fonts.size());
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex logMutex;
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            for (size_t i = next++; i < recipe.fonts.size(); i = next++) {
                const FontStyle& style = recipe.fonts[i];
                std::string error;
                if (!renderFont(style, style.bold ? boldFace : regularFace, faceIndex, glyphSet, baked[i],
                                error)) {
                    std::lock_guard<std::mutex> lock(logMutex);
                    std::fprintf(stderr, "bake_fonts: %s: %s\n", style.name.c_str(), error.c_str());
                    failed = true;
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    if (failed)
        return 1;
    // Fonts drawn together share page pictures: one texture for all of them on screen.
    std::map<std::string, std::vector<BakedFont*>> sets;
    for (BakedFont& f : baked)
        sets[f.style->pageBase()].push_back(&f);
    for (auto& [base, fonts] : sets) {
        std::string error;
        if (!writePageSet(base, fonts, outDir, error)) {
            std::fprintf(stderr, "bake_fonts: %s: %s\n", base.c_str(), error.c_str());
            return 1;
        }
    }
    std::ofstream stamp(args["--stamp"], std::ios::binary);
    stamp << stampText;
    return stamp ? 0 : 1;
}
