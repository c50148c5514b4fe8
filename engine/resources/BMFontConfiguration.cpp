// BMFontConfiguration — a line tokenizer for "tag key=value key="quoted value"" lines, and the cache.
#include "engine/resources/BMFontConfiguration.h"

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>

namespace engine {
namespace {
// Page ids beyond this are no font of ours; the bound keeps a damaged file from asking for huge tables.
constexpr long kMaxPages = 256;

// Holds the fonts that create() has read, keyed by the asset name exactly as the caller wrote it,
// so two spellings of one path give two entries. The map is a local static, built at the first
// call, which lets other static objects ask for a font while the program starts.
std::map<std::string, RefPtr<BMFontConfiguration>>& cache() {
    static std::map<std::string, RefPtr<BMFontConfiguration>> fonts;
    return fonts;
}

// One line of the font file, split but not yet interpreted: the first word is the tag and the rest
// are key and value texts. A key given twice keeps its last value.
struct Line {
    std::string tag;
    std::map<std::string, std::string> values;

    // Lenient integer: leading digits, clamped to int, 0 when there are none.
    int integer(const char* key, int fallback = 0) const {
        // The fallback serves a missing key only: a key that is there but has no digits gives 0.
        auto it = values.find(key);
        if (it == values.end()) {
            return fallback;
        }
        long long v = std::strtoll(it->second.c_str(), nullptr, 10);
        // Half of int's range leaves room to add two such values without overflow: 3000000000
        // comes back as 1073741823.
        return static_cast<int>(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2));
    }
    bool has(const char* key) const { return values.count(key) != 0; }
};

// Splits text[begin, end), where `end` is the newline or the end of the text. For example, page
// id=0 file="my font.png" gives the tag "page", id "0" and file "my font.png". A carriage return
// counts as space, so files with CRLF line ends read the same.
Line tokenize(const std::string& text, std::size_t begin, std::size_t end) {
    Line line;
    std::size_t i = begin;
    auto skipSpace = [&] {
        while (i < end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) {
            ++i;
        }
    };
    skipSpace();
    while (i < end && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
        line.tag += text[i++];
    }
    while (true) {
        skipSpace();
        if (i >= end) {
            break;
        }
        std::string key;
        // Each pass takes at least one character, either of a key or the '=' below, so the loop
        // ends on malformed lines too. A word without '=' becomes a key with an empty value.
        while (i < end && text[i] != '=' && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
            key += text[i++];
        }
        std::string value;
        if (i < end && text[i] == '=') {
            ++i;
            if (i < end && text[i] == '"') {
                ++i;
                while (i < end && text[i] != '"') {
                    value += text[i++];
                }
                // A quote left open takes the rest of the line as its value, and then there is no
                // closing quote to step over.
                if (i < end) {
                    ++i; // closing quote
                }
            } else {
                while (i < end && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
                    value += text[i++];
                }
            }
        }
        // A stray "=5" has no key: its value has been read past and is dropped here.
        if (!key.empty()) {
            line.values[key] = value;
        }
    }
    return line;
}
} // namespace

// Looks in the cache first, then reads the file and hands its text to createWithString(). A
// failure is not stored, so the next call for that name tries the disk again.
RefPtr<BMFontConfiguration> BMFontConfiguration::create(const std::string& fntFile) {
    auto& fonts = cache();
    if (auto it = fonts.find(fntFile); it != fonts.end()) {
        return it->second;
    }
    FileUtils* fu = FileUtils::getInstance();
    bool ok = false;
    std::vector<unsigned char> data = fu->getFileData(fu->fullPathForFilename(fntFile), &ok);
    if (!ok) {
        ELOG_ERROR("BMFont: cannot read %s", fntFile.c_str());
        return nullptr;
    }
    RefPtr<BMFontConfiguration> font = createWithString(std::string(data.begin(), data.end()), fntFile);
    if (font) {
        fonts.emplace(fntFile, font);
    }
    return font;
}

// Parses without touching the cache: each call gives a separate font, even for the same `fntFile`.
RefPtr<BMFontConfiguration> BMFontConfiguration::createWithString(const std::string& text,
                                                                  const std::string& fntFile) {
    RefPtr<BMFontConfiguration> font(new BMFontConfiguration());
    if (!font->initWithString(text, fntFile)) {
        return nullptr;
    }
    return font;
}

void BMFontConfiguration::purgeCache() {
    cache().clear();
}

// Walks the text once, line by line, and fills the tables as tags turn up, so lines may come in
// any order. A bad line costs only itself; the font as a whole fails only when no glyph was kept.
bool BMFontConfiguration::initWithString(const std::string& text, const std::string& fntFile) {
    _file = fntFile;
    std::string dir;
    // Page files are named relative to the font file: "fonts/ui.fnt" with the page "ui.png" gives
    // "fonts/ui.png". The slash stays in `dir`, so a name without a folder needs no special case.
    if (auto slash = fntFile.rfind('/'); slash != std::string::npos) {
        dir = fntFile.substr(0, slash + 1);
    }
    std::size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        // The last line may lack a newline. `pos` then ends one past the size, which the loop
        // condition allows for.
        if (eol == std::string::npos) {
            eol = text.size();
        }
        ++lineNo;
        Line line = tokenize(text, pos, eol);
        pos = eol + 1;
        if (line.tag == "common") {
            _lineHeight = line.integer("lineHeight");
            _base = line.integer("base");
            if (line.has("scale")) {
                float s = std::strtof(line.values["scale"].c_str(), nullptr);
                // NaN fails the first test and infinity the second, so neither reaches _scale.
                if (s > 0 && std::isfinite(s)) {
                    _scale = s;
                } else {
                    ELOG_WARN("BMFont %s:%d: bad scale, 1 used", fntFile.c_str(), lineNo);
                }
            }
        } else if (line.tag == "page") {
            int id = line.integer("id", -1);
            if (id < 0 || id >= kMaxPages || !line.has("file") || line.values["file"].empty()) {
                ELOG_WARN("BMFont %s:%d: bad page line skipped", fntFile.c_str(), lineNo);
                continue;
            }
            // Ids may come out of order or with gaps: page 2 first makes three entries, and 0 and
            // 1 stay "" until their own lines come.
            if (static_cast<std::size_t>(id) >= _pages.size()) {
                _pages.resize(id + 1);
            }
            _pages[id] = dir + line.values["file"];
        } else if (line.tag == "char") {
            long long id = line.has("id") ? std::strtoll(line.values["id"].c_str(), nullptr, 10) : -1;
            Glyph g;
            g.x = line.integer("x");
            g.y = line.integer("y");
            g.width = line.integer("width");
            g.height = line.integer("height");
            g.xoffset = line.integer("xoffset");
            g.yoffset = line.integer("yoffset");
            g.xadvance = line.integer("xadvance");
            g.page = line.integer("page");
            // Offsets and advance may be negative, so they are not tested. The page is held to
            // kMaxPages but not compared with _pages, so code that draws a glyph must check its
            // page against getPages().
            if (id < 0 || id > 0x10FFFF || g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0 || g.page < 0 ||
                g.page >= kMaxPages) {
                ELOG_WARN("BMFont %s:%d: bad char line skipped", fntFile.c_str(), lineNo);
                continue;
            }
            _glyphs[static_cast<std::uint32_t>(id)] = g;
        } else if (line.tag == "kerning") {
            long long first = std::strtoll(line.values["first"].c_str(), nullptr, 10);
            long long second = std::strtoll(line.values["second"].c_str(), nullptr, 10);
            if (first < 0 || first > 0x10FFFF || second < 0 || second > 0x10FFFF) {
                continue;
            }
            // Both code points fit in 32 bits, so each ordered pair has its own key: 65 then 86
            // gives 65 * 2^32 + 86. getKerning() must pack them in the same order.
            _kernings[(static_cast<std::uint64_t>(first) << 32) | static_cast<std::uint64_t>(second)] =
                line.integer("amount");
        }
        // info, chars, kernings and unknown lines carry nothing the labels use.
    }
    if (_glyphs.empty()) {
        ELOG_ERROR("BMFont %s: no glyphs", fntFile.c_str());
        return false;
    }
    if (_lineHeight <= 0) {
        ELOG_WARN("BMFont %s: no line height", fntFile.c_str());
    }
    return true;
}

// The pointer leads into the font's own table, so the caller must hold the font for as long as it
// uses the glyph.
const BMFontConfiguration::Glyph* BMFontConfiguration::getGlyph(std::uint32_t codePoint) const {
    auto it = _glyphs.find(codePoint);
    return it == _glyphs.end() ? nullptr : &it->second;
}

int BMFontConfiguration::getKerning(std::uint32_t first, std::uint32_t second) const {
    if (_kernings.empty()) {
        return 0;
    }
    auto it = _kernings.find((static_cast<std::uint64_t>(first) << 32) | second);
    return it == _kernings.end() ? 0 : it->second;
}

} // namespace engine
