// bake_fonts — bakes the game's bitmap fonts (AngelCode BMFont text + RGBA pages) from Noto Sans CJK
//
// The glyph set is gathered from the game's own sources and level files, so a new string never shows a
// missing character. The style of each font (size, weight, gradient fill, outline, shadow) comes from the
// recipe in assets/fonts. The bake is skipped when neither the recipe, the faces nor the glyph set changed.

#include "FontRaster.h"
#include "GlyphScan.h"
#include "PngWriter.h"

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
using namespace fontraster;

namespace {

// Bump when the baking itself changes, so old outputs are never taken for current ones.
constexpr const char* kBakerVersion = "bake_fonts 7";
// The widest and tallest page: every texture size a renderer of the game's hosts takes.
constexpr int kMaxPage = 2048;
// A text font's pages are this size (or as large as its largest glyph): a screen decodes and keeps only
// the pages its words use, a few hundred kilobytes each, instead of every character of the game at once.
constexpr int kTextPage = 512;

bool readFile(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// One set of page pictures and the glyphs of every font drawn on it.
struct PageSet {
    std::string base;
    int width = 0, height = 0, pages = 0;
};

// Shelf-packs glyphs, tallest first, onto pages sized to them: about square for the area they cover, as
// few pages as kMaxPage a side allows and all of one size, the height trimmed to the last shelf when one
// page holds them all.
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
    // A little over the glyphs' area leaves room for the ragged ends of the shelves.
    const double needed = static_cast<double>(area) * 1.08;
    const double perPage = std::ceil(needed / (static_cast<double>(kMaxPage) * kMaxPage));
    int side = static_cast<int>(std::ceil(std::sqrt(needed / std::max(1.0, perPage))));
    side = std::clamp((side + 15) / 16 * 16, std::max(16, widest), kMaxPage);
    int page = 0, x = kGap, y = kGap, shelf = 0;
    for (BakedGlyph* g : order) {
        if (g->width == 0 || g->height == 0) {
            g->page = 0, g->x = 0, g->y = 0;
            continue;
        }
        if (x + g->width + kGap > side) {
            x = kGap, y += shelf + kGap, shelf = 0;
        }
        // A page that fills goes on to the next; a single page may grow to the largest size.
        const int pageHeight = perPage > 1 ? side : kMaxPage;
        if (y + g->height + kGap > pageHeight) {
            ++page, x = kGap, y = kGap, shelf = 0;
        }
        g->page = page, g->x = x, g->y = y;
        x += g->width + kGap;
        shelf = std::max(shelf, g->height);
    }
    set.width = side;
    set.pages = page + 1;
    set.height = set.pages == 1 ? y + shelf + kGap : (perPage > 1 ? side : kMaxPage);
}

// Shelf-packs glyphs, tallest first, onto page `page` of `side` x `side`; false when they do not all fit
// (their places are then meaningless).
bool shelfPack(std::vector<BakedGlyph*> glyphs, int side, int page) {
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const BakedGlyph* a, const BakedGlyph* b) {
        return a->height != b->height ? a->height > b->height : a->id < b->id;
    });
    int x = kGap, y = kGap, shelf = 0;
    for (BakedGlyph* g : glyphs) {
        if (x + g->width + kGap > side) {
            x = kGap, y += shelf + kGap, shelf = 0;
        }
        if (x + g->width + kGap > side || y + g->height + kGap > side) {
            return false;
        }
        g->page = page, g->x = x, g->y = y;
        x += g->width + kGap;
        shelf = std::max(shelf, g->height);
    }
    return true;
}

// Fills pages of kTextPage a side with glyphs in the order the game's texts first use them, so that the
// characters of one string share a page or two and a screen decodes few pages.
void packTextPages(std::vector<BakedGlyph*> glyphs, const std::map<char32_t, int>& rank, PageSet& set) {
    auto rankOf = [&](const BakedGlyph* g) {
        auto it = rank.find(g->id);
        return it == rank.end() ? static_cast<int>(rank.size()) : it->second;
    };
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [&](const BakedGlyph* a, const BakedGlyph* b) { return rankOf(a) < rankOf(b); });
    int side = kTextPage;
    for (const BakedGlyph* g : glyphs)
        side = std::max(side, std::max(g->width, g->height) + 2 * kGap);
    side = (side + 15) / 16 * 16;
    int page = 0;
    std::vector<BakedGlyph*> onPage;
    for (BakedGlyph* g : glyphs) {
        if (g->width == 0 || g->height == 0) {
            g->page = 0, g->x = 0, g->y = 0;
            continue;
        }
        onPage.push_back(g);
        if (!shelfPack(onPage, side, page)) {
            onPage.pop_back();
            shelfPack(onPage, side, page);
            onPage.assign(1, g);
            shelfPack(onPage, side, ++page);
        }
    }
    set.width = set.height = side;
    set.pages = page + 1;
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
        if (!pngwriter::writeExact((outDir / file).string(), set.width, set.height, pixels[p].data(), error))
            return false;
    }
    // A page set that lost pages must not leave old ones behind.
    for (int p = set.pages; fs::remove(outDir / (set.base + "_" + std::to_string(p) + ".png")); ++p) {
    }
    return true;
}

bool writeFnt(BakedFont& font, const PageSet& set, const fs::path& outDir, std::string& error) {
    const FontStyle& style = *font.style;
    std::vector<std::string> files;
    for (int p = 0; p < set.pages; ++p)
        files.push_back(set.base + "_" + std::to_string(p) + ".png");
    if (set.base != style.name) {
        // Pages of its own from before it shared a page set.
        for (int p = 0; fs::remove(outDir / (style.name + "_" + std::to_string(p) + ".png")); ++p) {
        }
    }
    std::ofstream out(outDir / (style.name + ".fnt"), std::ios::binary);
    out << fntText(font, set.width, set.height, files);
    if (!out) {
        error = "cannot write " + style.name + ".fnt";
        return false;
    }
    return true;
}

// Packs and writes one page set with the fonts drawn on it.
// Text fonts go on small pages in the order of `rank`; number fonts on one page their glyphs fill.
bool writePageSet(const std::string& base, std::vector<BakedFont*> fonts, const std::map<char32_t, int>& rank,
                  const fs::path& outDir, std::string& error) {
    PageSet set;
    set.base = base;
    std::vector<BakedGlyph*> glyphs;
    bool text = false;
    for (BakedFont* f : fonts) {
        text = text || !f->style->asciiOnly;
        for (BakedGlyph& g : f->glyphs)
            glyphs.push_back(&g);
    }
    if (text)
        packTextPages(glyphs, rank, set);
    else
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
    // Every printable ASCII character, the recipe's extras, and what the sources and level files use, in
    // the order they first appear (text fonts' pages follow it).
    std::set<char32_t> set;
    std::vector<char32_t> order;
    for (char32_t c = 0x20; c <= 0x7E; ++c) {
        set.insert(c);
        order.push_back(c);
    }
    for (std::uint32_t cp : engine::decodeUtf8(recipe.extra)) {
        const auto c = static_cast<char32_t>(cp);
        if (glyphscan::isVisible(c) && set.insert(c).second)
            order.push_back(c);
    }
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
        glyphscan::collectInOrder(path, content, set, order);
    }
    const std::vector<char32_t> glyphSet(set.begin(), set.end());
    std::map<char32_t, int> rank;
    for (char32_t cp : order)
        rank.emplace(cp, static_cast<int>(rank.size()));

    std::string key = std::string(kBakerVersion) + "\n" + recipeText + "\n" + args["--regular"] + "\n" +
                      args["--bold"] + "\n" + args["--face"] + "\n";
    for (const char* face : {"--regular", "--bold"}) {
        std::error_code ec;
        key += std::to_string(fs::file_size(args[face], ec)) + "\n";
    }
    for (char32_t cp : order)
        key += std::to_string(static_cast<unsigned>(cp)) + ",";
    const std::string stampText = std::to_string(fnv1a(key)) + "\n";
    const fs::path outDir = args["--out"];
    std::string oldStamp;
    bool current = readFile(args["--stamp"], oldStamp) && oldStamp == stampText;
    // A font drawn on a sprite atlas is the atlas builder's to write.
    for (const FontStyle& style : recipe.fonts)
        current = current && (!style.atlas.empty() || (fs::exists(outDir / (style.name + ".fnt")) &&
                                                       fs::exists(outDir / (style.pageBase() + "_0.png"))));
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
                if (!style.atlas.empty()) {
                    // Pages of its own from before its glyphs went on an atlas.
                    for (int p = 0; fs::remove(outDir / (style.name + "_" + std::to_string(p) + ".png"));
                         ++p) {
                    }
                    continue;
                }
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
    for (BakedFont& f : baked) {
        if (f.style)
            sets[f.style->pageBase()].push_back(&f);
    }
    // Compressing the pages at zlib's best level is most of the bake's time: one page set a worker.
    std::vector<std::pair<std::string, std::vector<BakedFont*>>> work(sets.begin(), sets.end());
    next = 0;
    threads.clear();
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            for (size_t i = next++; i < work.size(); i = next++) {
                std::string error;
                if (!writePageSet(work[i].first, work[i].second, rank, outDir, error)) {
                    std::lock_guard<std::mutex> lock(logMutex);
                    std::fprintf(stderr, "bake_fonts: %s: %s\n", work[i].first.c_str(), error.c_str());
                    failed = true;
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    if (failed)
        return 1;
    std::ofstream stamp(args["--stamp"], std::ios::binary);
    stamp << stampText;
    return stamp ? 0 : 1;
}
