// BMFontConfiguration — a bitmap font read from the AngelCode BMFont text format, cached per file.
#pragma once

#include "engine/base/Ref.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Measures are in the font's pixels; `scale` (pixels per design unit, 1 when the file gives none)
// turns them into design units.
class BMFontConfiguration : public Ref {
public:
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;
        int xoffset = 0, yoffset = 0, xadvance = 0;
        int page = 0;
    };

    // The font of an asset name, read once and shared; null when the file is missing or has no glyphs.
    static RefPtr<BMFontConfiguration> create(const std::string& fntFile);
    // Parses the text of a font file; `fntFile` names it in log lines and places its pages.
    static RefPtr<BMFontConfiguration> createWithString(const std::string& text, const std::string& fntFile);
    // Forgets every cached font (tests, or after the assets changed).
    static void purgeCache();

    // The glyph of a code point, or null.
    const Glyph* getGlyph(std::uint32_t codePoint) const;
    // Extra advance between two code points (0 when the font gives none).
    int getKerning(std::uint32_t first, std::uint32_t second) const;
    int getLineHeight() const { return _lineHeight; }
    int getBase() const { return _base; }
    float getScale() const { return _scale; }
    // Asset names of the page pictures by page id ("" for an id the file never named).
    const std::vector<std::string>& getPages() const { return _pages; }
    const std::string& getFile() const { return _file; }
    std::size_t getGlyphCount() const { return _glyphs.size(); }

    BMFontConfiguration() = default;
    bool initWithString(const std::string& text, const std::string& fntFile);

private:
    std::string _file;
    int _lineHeight = 0, _base = 0;
    float _scale = 1;
    std::vector<std::string> _pages;
    std::unordered_map<std::uint32_t, Glyph> _glyphs;
    std::unordered_map<std::uint64_t, int> _kernings;
};

} // namespace engine
