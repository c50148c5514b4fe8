// FontRaster — the game's font recipe (assets/fonts) and the drawing of glyphs in a font's style with
// FreeType. The font baker uses it for pages of their own; the atlas builder for the few number fonts
// whose glyphs live on a sprite atlas's picture, drawn in one call with the sprites around them.
#pragma once

#include <string>
#include <vector>

namespace fontraster {

// Pixels per design unit of every page.
constexpr int kDensity = 2;
// Empty pixels kept between glyphs so that filtered sampling never bleeds a neighbour in.
constexpr int kGap = 2;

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
    std::string page;  // fonts naming one page set share its pictures; "" is a page set of its own
    std::string atlas; // a sprite atlas whose picture holds the glyphs instead (drawn by the atlas builder)

    // The base name of the page pictures (BASE_0.png, BASE_1.png...).
    const std::string& pageBase() const { return page.empty() ? name : page; }
};

struct Recipe {
    std::vector<FontStyle> fonts;
    std::string extra; // characters every text font carries even when no string uses them yet
};

// Reads the recipe text; false (with a message on stderr naming the line) when a line is malformed.
bool parseRecipe(const std::string& text, Recipe& recipe);

struct FontMetrics {
    int px = 0, outlinePx = 0, lineHeight = 0, base = 0;
};

// One glyph's finished RGBA image and its placement on the line, in pixels.
struct BakedGlyph {
    char32_t id = 0;
    int width = 0, height = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    std::vector<unsigned char> rgba;
    int page = 0, x = 0, y = 0;
};

// One font's glyphs drawn in its style, before they have a place on a page.
struct BakedFont {
    const FontStyle* style = nullptr;
    FontMetrics metrics;
    std::vector<BakedGlyph> glyphs;
};

// Draws every glyph of `glyphSet` that the font has (printable ASCII only for an ASCII font).
bool renderFont(const FontStyle& style, const std::string& facePath, int faceIndex,
                const std::vector<char32_t>& glyphSet, BakedFont& out, std::string& error);
// The BMFont text of a font whose glyphs have their place (x, y, page) on pages of the given size.
std::string fntText(BakedFont& font, int pageW, int pageH, const std::vector<std::string>& pageFiles);
// Printable ASCII, the glyph set of a number font.
std::vector<char32_t> asciiGlyphs();

} // namespace fontraster
