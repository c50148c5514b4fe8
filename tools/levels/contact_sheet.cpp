// level_contact_sheet — tiles screenshots into one picture, so a whole campaign's openings are seen at once:
//   level_contact_sheet OUT.png COLUMNS SHRINK IN.png...
// Pictures are placed left to right, COLUMNS to a row, each shrunk by the whole factor SHRINK (pixels
// averaged) and set apart by a dark gutter. A missing or unreadable picture leaves its place dark.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Counted in sheet pixels after shrinking. It also borders the sheet, so there is one gutter more
// than there are columns or rows.
constexpr int kGutter = 6;
constexpr unsigned char kDark[3] = {24, 24, 32};

// Rows are packed with three bytes a pixel and no padding. A default Picture, 0 by 0, stands for
// one that could not be loaded.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// Averages each f by f block into one pixel. Leftover columns and rows at the right and bottom are
// dropped: a width of 1003 at f = 4 gives 250, and the last 3 columns are ignored. f must be at
// least 1.
Picture shrink(const unsigned char* src, int w, int h, int f) {
    Picture p;
    p.width = w / f;
    p.height = h / f;
    p.rgb.assign(static_cast<std::size_t>(p.width) * p.height * 3, 0);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < f; ++dy) {
                    for (int dx = 0; dx < f; ++dx) {
                        sum += src[(static_cast<std::size_t>(y * f + dy) * w + (x * f + dx)) * 3 + c];
                    }
                }
                p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3 + c] =
                    static_cast<unsigned char>(sum / (f * f));
            }
        }
    }
    return p;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s OUT.png COLUMNS SHRINK IN.png...\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    // atoi gives 0 for text that is not a number, so the floor of 1 here and below keeps later
    // divisions off zero.
    const int columns = std::max(1, std::atoi(argv[2]));
    const int factor = std::max(1, std::atoi(argv[3]));
    std::vector<Picture> pictures;
    int cellW = 0, cellH = 0;
    for (int i = 4; i < argc; ++i) {
        int w = 0, h = 0, n = 0;
        // The final 3 forces RGB whatever the file holds, which shrink relies on; n only reports
        // the file's own channel count.
        unsigned char* data = stbi_load(argv[i], &w, &h, &n, 3);
        if (!data) {
            std::fprintf(stderr, "%s: cannot read (%s); its place stays dark\n", argv[i],
                         stbi_failure_reason());
            // The empty entry keeps later pictures at their own positions in the grid.
            pictures.emplace_back();
            continue;
        }
        pictures.push_back(shrink(data, w, h, factor));
        stbi_image_free(data);
        // Width and height grow separately, so the cell fits every picture; smaller ones sit at
        // its top left.
        cellW = std::max(cellW, pictures.back().width);
        cellH = std::max(cellH, pictures.back().height);
    }
    if (cellW == 0) {
        std::fprintf(stderr, "no picture could be read\n");
        return 1;
    }
    const int count = static_cast<int>(pictures.size());
    // Rounds up: 7 pictures in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (count + columns - 1) / columns;
    const int sheetW = columns * cellW + (columns + 1) * kGutter;
    const int sheetH = rows * cellH + (rows + 1) * kGutter;
    std::vector<unsigned char> sheet(static_cast<std::size_t>(sheetW) * sheetH * 3);
    for (std::size_t k = 0; k < sheet.size(); ++k) {
        sheet[k] = kDark[k % 3];
    }
    for (int i = 0; i < count; ++i) {
        const Picture& p = pictures[static_cast<std::size_t>(i)];
        // With 3 columns and cellW 250, picture 4 is in column 1 of row 1, so ox = 6 + 1 * 256 =
        // 262.
        const int ox = kGutter + (i % columns) * (cellW + kGutter);
        const int oy = kGutter + (i / columns) * (cellH + kGutter);
        // An unread picture has height 0, so nothing is copied and the dark fill remains.
        for (int y = 0; y < p.height; ++y) {
            std::copy_n(&p.rgb[static_cast<std::size_t>(y) * p.width * 3], p.width * 3,
                        &sheet[(static_cast<std::size_t>(oy + y) * sheetW + ox) * 3]);
        }
    }
    if (!stbi_write_png(out.c_str(), sheetW, sheetH, 3, sheet.data(), sheetW * 3)) {
        std::fprintf(stderr, "%s: cannot write\n", out.c_str());
        return 1;
    }
    std::printf("%s: %d pictures, %d x %d\n", out.c_str(), count, sheetW, sheetH);
    return 0;
}
