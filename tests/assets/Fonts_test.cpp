// Bitmap fonts: every font the game asks for is baked, well formed, and has a glyph for every character
// that the game's strings and level files can show.

#include "tools/fonts/GlyphScan.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each name here is opened as name.fnt in the asset directory by the tests that loop over this
// list, so a font left out is covered by none of them. The number fonts belong here too; the tests
// on text skip them through asciiOnlyFonts().
const char* const kFonts[] = {"font_ui_digit",
                              "font_digit_medium_white",
                              "font_medium_yellow",
                              "font_medium_black",
                              "font_large_effect",
                              "font_popup_message",
                              "font_popup_title",
                              "font_popup_text",
                              "font_guide",
                              "font_challenge_mode_desp",
                              "font_popup_notice",
                              "font_use_buy_poweritem",
                              "font_shop_poweritem_desp"};

// Reads in binary so the bytes reach the parsers unchanged. A file that can't be opened gives an
// empty string, not an error; callers notice only because the parsed result then fails their
// checks.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One baked character: its rectangle in pixels on a page picture, how far the pen moves on after
// it, and the index of that page in Font::pageFiles.
struct Glyph {
    int x = 0, y = 0, width = 0, height = 0, xadvance = 0, page = 0;
};

// What the tests need from a .fnt file. declaredChars starts at -1, which no map size can equal,
// so a file with no "chars" line fails the count check even when it has no glyphs.
struct Font {
    int lineHeight = 0, base = 0, scaleW = 0, scaleH = 0, pages = 0, scale = 0, declaredChars = -1;
    std::vector<std::string> pageFiles;
    std::map<char32_t, Glyph> chars;
};

// Finds an integer attribute in a .fnt line. The space before the key and the "=" after it make
// the match exact: "x" doesn't match inside "xadvance=". In "char id=65 x=12 y=0" the key "x" is
// found at its space, the +2 steps over the space and the "=", and atoi reads 12, stopping at the
// next space. An absent key gives the fallback.
int attr(const std::string& line, const std::string& key, int fallback = -1) {
    const size_t at = line.find(" " + key + "=");
    return at == std::string::npos ? fallback : std::atoi(line.c_str() + at + key.size() + 2);
}

// Reads the text form of a .fnt line by line, choosing by the first word. The space in each prefix
// matters: it keeps "chars " (the count) apart from "char " (one glyph).
Font loadFont(const fs::path& path) {
    Font f;
    std::istringstream lines(readAll(path));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("common ", 0) == 0) {
            f.lineHeight = attr(line, "lineHeight"), f.base = attr(line, "base");
            f.scaleW = attr(line, "scaleW"), f.scaleH = attr(line, "scaleH");
            // An absent scale reads as 1, so a font baked without one fails the check for 2
            // instead of passing unnoticed.
            f.pages = attr(line, "pages"), f.scale = attr(line, "scale", 1);
        } else if (line.rfind("page ", 0) == 0) {
            const size_t q = line.find("file=\"");
            // The +6 steps over file=" and the name runs to the closing quote. Names are stored in
            // the order of their lines and the page id isn't read, so a glyph's page number is
            // right only while the page lines come in id order from 0.
            f.pageFiles.push_back(line.substr(q + 6, line.find('"', q + 6) - q - 6));
        } else if (line.rfind("chars ", 0) == 0) {
            f.declaredChars = attr(line, "count");
        } else if (line.rfind("char ", 0) == 0) {
            Glyph g{attr(line, "x"),      attr(line, "y"),        attr(line, "width"),
                    attr(line, "height"), attr(line, "xadvance"), attr(line, "page")};
            // A repeated id replaces the earlier glyph, which leaves the map smaller than the
            // declared count and so fails the well-formed test.
            f.chars[static_cast<char32_t>(attr(line, "id"))] = g;
        }
    }
    return f;
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// Decodes with libpng's simplified API into tightly packed rows from the top, four bytes a pixel.
// Returns false if the header or the pixels can't be read.
bool loadPng(const fs::path& path, Image& img) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from it. Asking for RGBA
    // also gives palette and grey pictures an alpha byte, which the ink check reads.
    image.format = PNG_FORMAT_RGBA;
    img.width = static_cast<int>(image.width), img.height = static_cast<int>(image.height);
    img.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, img.rgba.data(), 0, nullptr) != 0;
}

// Fonts the recipe bakes with printable ASCII only (number fonts).
std::set<std::string> asciiOnlyFonts() {
    std::set<std::string> names;
    std::istringstream lines(readAll(fs::path(FIZZLARK_SOURCE_DIR) / "assets/fonts/fonts.txt"));
    for (std::string line; std::getline(lines, line);) {
        // The font's name is the first word of its recipe line; lines starting with # are ignored.
        if (!line.empty() && line[0] != '#' && line.find(" glyphs=ascii") != std::string::npos)
            names.insert(line.substr(0, line.find(' ')));
    }
    return names;
}

// Every character the game can show, found the same way the font build finds them, with where it came from.
std::map<char32_t, std::string> shownCharacters() {
    std::map<char32_t, std::string> found;
    const fs::path root = FIZZLARK_SOURCE_DIR;
    std::vector<fs::path> files;
    for (const char* dir : {"Classes", "jni", "host"}) {
        // Iterating over a directory that doesn't exist throws, so an absent one is skipped.
        if (!fs::exists(root / dir))
            continue;
        for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
            const std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".java"))
                files.push_back(e.path());
        }
    }
    if (fs::exists(root / "assets/level")) {
        for (const auto& e : fs::directory_iterator(root / "assets/level")) {
            if (e.path().extension() == ".txt")
                files.push_back(e.path());
        }
    }
    for (const fs::path& file : files) {
        std::set<char32_t> chars;
        glyphscan::collectFromFile(file.string(), readAll(file), chars);
        for (char32_t c : chars)
            found.emplace(c, file.lexically_relative(root).string());
    }
    return found;
}

} // namespace

TEST(Fonts, EveryFontIsBakedAndWellFormed) {
    const fs::path assets = FIZZLARK_ASSET_DIR;
    for (const char* name : kFonts) {
        SCOPED_TRACE(name);
        const fs::path fnt = assets / (std::string(name) + ".fnt");
        ASSERT_TRUE(fs::exists(fnt));
        const Font f = loadFont(fnt);
        EXPECT_EQ(f.scale, 2);
        EXPECT_GT(f.lineHeight, 0);
        EXPECT_GT(f.base, 0);
        EXPECT_LE(f.base, f.lineHeight);
        // These two are ASSERTs because the code below indexes pageFiles and pages by page number
        // up to f.pages.
        ASSERT_EQ(f.pages, static_cast<int>(f.pageFiles.size()));
        ASSERT_GE(f.pages, 1);
        EXPECT_EQ(f.declaredChars, static_cast<int>(f.chars.size()));
        std::vector<Image> pages(f.pages);
        for (int p = 0; p < f.pages; ++p) {
            ASSERT_TRUE(loadPng(assets / f.pageFiles[p], pages[p])) << f.pageFiles[p];
            EXPECT_EQ(pages[p].width, f.scaleW);
            EXPECT_EQ(pages[p].height, f.scaleH);
            EXPECT_LE(f.scaleW, 2048);
        }
        for (const auto& [id, g] : f.chars) {
            // ASSERTs again, since the ink count reads the page's pixels through these numbers. An
            // absent page, x or y attribute reads as -1 and stops the test here.
            ASSERT_GE(g.page, 0);
            ASSERT_LT(g.page, f.pages);
            ASSERT_GE(g.x, 0);
            ASSERT_GE(g.y, 0);
            ASSERT_LE(g.x + g.width, f.scaleW) << "U+" << std::hex << static_cast<unsigned>(id);
            ASSERT_LE(g.y + g.height, f.scaleH) << "U+" << std::hex << static_cast<unsigned>(id);
            EXPECT_GT(g.xadvance, 0);
            // Anything but a space must leave ink on its page.
            if (id == U' ' || id == U'\u3000')
                continue;
            // Counts pixels whose alpha, the fourth byte, is above 128, so a glyph made only of
            // faint pixels counts as blank. On a page 512 wide, the pixel at x 2, y 1 has its
            // alpha at (512 + 2) * 4 + 3 = 2059.
            int ink = 0;
            const Image& img = pages[g.page];
            for (int y = g.y; y < g.y + g.height; ++y) {
                for (int x = g.x; x < g.x + g.width; ++x)
                    ink += img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + 3] > 128;
            }
            EXPECT_GT(ink, 0) << "blank glyph U+" << std::hex << static_cast<unsigned>(id);
        }
    }
}

TEST(Fonts, EveryShownCharacterHasAGlyphInEveryTextFont) {
    const std::set<std::string> asciiOnly = asciiOnlyFonts();
    // The exact set is pinned because fonts in it skip the check of shown characters below:
    // marking a text font glyphs=ascii in the recipe must fail here, not quietly drop that check.
    EXPECT_EQ(asciiOnly, (std::set<std::string>{"font_ui_digit", "font_digit_medium_white",
                                                "font_medium_yellow", "font_medium_black"}));
    const std::map<char32_t, std::string> shown = shownCharacters();
    for (const char* name : kFonts) {
        SCOPED_TRACE(name);
        const Font f = loadFont(fs::path(FIZZLARK_ASSET_DIR) / (std::string(name) + ".fnt"));
        for (char32_t c = 0x20; c <= 0x7E; ++c)
            EXPECT_TRUE(f.chars.count(c)) << "ASCII " << static_cast<char>(c);
        if (asciiOnly.count(name))
            continue;
        for (const auto& [c, where] : shown) {
            std::string utf8;
            glyphscan::appendUtf8(c, utf8);
            EXPECT_TRUE(f.chars.count(c)) << "no glyph for \"" << utf8 << "\" used in " << where;
        }
    }
}

TEST(Fonts, PagesAreSizedToTheirGlyphsAndTheGameScreensNumbersShareThem) {
    // Glyph area (with its gaps) of each page picture, over every font drawn on it.
    std::map<std::string, long long> inked;
    // Keyed by picture, so fonts sharing one add up their glyphs in inked, while its area is
    // assigned, not added, and counts once.
    std::map<std::string, long long> area;
    std::map<std::string, std::string> pageOf;
    for (const char* name : kFonts) {
        const Font f = loadFont(fs::path(FIZZLARK_ASSET_DIR) / (std::string(name) + ".fnt"));
        ASSERT_FALSE(f.pageFiles.empty()) << name;
        // Only the first page is compared for sharing. In the loop below, p == 0 keeps the page of
        // a single-page font in the check: of three pages the first two are measured, of one page
        // that one.
        pageOf[name] = f.pageFiles[0];
        // A set's last page holds what is left over, however little.
        for (std::size_t p = 0; p + 1 < f.pageFiles.size() || p == 0; ++p)
            area[f.pageFiles[p]] = static_cast<long long>(f.scaleW) * f.scaleH;
        for (const auto& [id, g] : f.chars)
            inked[f.pageFiles[g.page]] += static_cast<long long>(g.width + 2) * (g.height + 2);
    }
    for (const auto& [file, a] : area) {
        SCOPED_TRACE(file);
        if (file.rfind("font_", 0) != 0) {
            continue; // a sprite atlas carrying a font: its frames fill the rest
        }
        // A glyph of 20x30 counts as 22x32 = 704 pixels with its gaps. A 512x512 page has 262144,
        // so its glyphs must add up to more than about 183,500.
        EXPECT_GT(static_cast<double>(inked[file]) / static_cast<double>(a), 0.7)
            << "a page much larger than its glyphs";
    }
    for (const char* name : {"font_medium_black", "font_digit_medium_white"})
        EXPECT_EQ(pageOf[name], pageOf["font_ui_digit"]) << name;
    // The scores that float among the bubbles are drawn with the bubbles.
    EXPECT_EQ(pageOf["font_medium_yellow"], "map_game_elements.png");
}

// A screen decodes only the pages its words use: a text font's pages are small, and the characters of
// one of the game's strings share a few of them rather than one page per character.
TEST(Fonts, AStringsCharactersShareFewSmallPages) {
    std::vector<std::set<char32_t>> strings; // the game's texts of four or more Chinese characters
    const fs::path root = FIZZLARK_SOURCE_DIR;
    for (const auto& e : fs::recursive_directory_iterator(root / "Classes")) {
        if (e.path().extension() != ".cpp")
            continue;
        for (const std::string& text : glyphscan::shownTexts(e.path().string(), readAll(e.path()))) {
            std::set<char32_t> chinese;
            glyphscan::decodeUtf8(text, chinese);
            // Keeps U+4E00 to U+9FFF, dropping ASCII and punctuation. Being a set, it counts a
            // repeated character once.
            std::erase_if(chinese, [](char32_t c) { return c < 0x4E00 || c > 0x9FFF; });
            if (chinese.size() >= 4)
                strings.push_back(std::move(chinese));
        }
    }
    // Fails if the scan found too few texts for the average below to mean anything.
    ASSERT_GT(strings.size(), 20u);
    const std::set<std::string> asciiOnly = asciiOnlyFonts();
    for (const char* name : kFonts) {
        if (asciiOnly.count(name))
            continue;
        SCOPED_TRACE(name);
        const Font f = loadFont(fs::path(FIZZLARK_ASSET_DIR) / (std::string(name) + ".fnt"));
        EXPECT_LE(f.scaleW, 512);
        EXPECT_LE(f.scaleH, 512);
        // With a single page every string would touch just one, and the ratio below would pass
        // without showing anything about the order of the characters.
        EXPECT_GT(f.pages, 1);
        // Sums over all strings, so long ones weigh more. A string of 6 characters on 3 pages adds
        // 3 and 6, a ratio of 0.5; on 4 pages it would be 0.67, above the limit.
        double pagesTouched = 0, characters = 0;
        for (const auto& s : strings) {
            std::set<int> pages;
            for (char32_t c : s)
                pages.insert(f.chars.at(c).page);
            pagesTouched += static_cast<double>(pages.size());
            characters += static_cast<double>(s.size());
        }
        // Characters placed in code point order touch about 0.7 pages each; in the order the texts use
        // them, under 0.45.
        EXPECT_LT(pagesTouched / characters, 0.55);
    }
}

TEST(Fonts, ScannerFindsOnlyStringLiterals) {
    struct Case {
        const char* source;
        std::vector<std::string> literals;
    };
    const Case cases[] = {
        {"auto s = \"暂停中...\"; // \"注释\"", {"暂停中..."}},
        {"/* \"block\" */ f(\"a\\\"b\", \"\\n\");", {"a\"b", "\n"}},
        {"char q = '\"'; auto t = \"ok\";", {"ok"}},
        {"int n = 1'000'000; auto t = \"x\";", {"x"}},
        {"auto r = R\"tag(raw \"inner\" 行)tag\";", {"raw \"inner\" 行"}},
        {"auto u = \"\\u4e2d\\xe6\\x96\\x87\";", {"中文"}},
        {"auto s = u8\"耶！\";", {"耶！"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(glyphscan::stringLiterals(c.source), c.literals);
    }
}

TEST(Fonts, LevelFileTextSkipsOnlyCommentLines) {
    std::set<char32_t> chars;
    glyphscan::collectFromFile(
        "level/x.txt", "// 注释\nGuideContent=1\n0|点这里$$发射|0.5,0.5|null|0.5|0\n  // 空\n", chars);
    EXPECT_TRUE(chars.count(U'点'));
    EXPECT_TRUE(chars.count(U'射'));
    EXPECT_TRUE(chars.count(U'空')) << "a comment only counts at the very start of a line";
    EXPECT_FALSE(chars.count(U'注'));
    // A line break is never drawn, so no font should be asked for a glyph for it.
    EXPECT_FALSE(chars.count(U'\n'));
}
