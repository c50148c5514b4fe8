// The browser's asset folder: the same files as the desktop's, each picture the same size and, where it
// was drawn again from a palette, within what the eye cannot tell of the desktop's.
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool decode(const std::string& bytes, engine::Image& image) {
    return image.initWithPngData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Peak signal to noise of the colours as drawn (premultiplied by alpha, so that the colour of a pixel
// nobody sees counts for nothing), in dB over all four channels.
double drawnPsnr(const engine::Image& a, const engine::Image& b) {
    const auto& pa = a.pixels();
    const auto& pb = b.pixels();
    double squares = 0;
    for (size_t i = 0; i < pa.size(); i += 4) {
        for (int c = 0; c < 4; ++c) {
            const double va = c < 3 ? pa[i + c] * pa[i + 3] / 255.0 : pa[i + 3];
            const double vb = c < 3 ? pb[i + c] * pb[i + 3] / 255.0 : pb[i + 3];
            squares += (va - vb) * (va - vb);
        }
    }
    const double mse = squares / static_cast<double>(pa.size());
    return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace

TEST(WebAssets, SameFilesAndPicturesTheEyeCannotTellApart) {
    const fs::path desktop = FIZZLARK_ASSET_DIR, web = FIZZLARK_WEB_ASSET_DIR;
    std::istringstream list(readAll(desktop / "asset-list.txt"));
    std::string name;
    int files = 0, lighter = 0;
    std::uintmax_t desktopBytes = 0, webBytes = 0;
    while (std::getline(list, name)) {
        if (name.empty() || name[0] == '#') {
            continue;
        }
        SCOPED_TRACE(name);
        ++files;
        ASSERT_TRUE(fs::is_regular_file(web / name));
        const std::string a = readAll(desktop / name), b = readAll(web / name);
        desktopBytes += a.size();
        webBytes += b.size();
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0 || a == b) {
            EXPECT_EQ(a, b) << "only pictures may differ";
            continue;
        }
        ++lighter;
        EXPECT_LT(b.size(), a.size());
        engine::Image ia, ib;
        ASSERT_TRUE(decode(a, ia));
        ASSERT_TRUE(decode(b, ib));
        ASSERT_EQ(ia.getWidth(), ib.getWidth());
        ASSERT_EQ(ia.getHeight(), ib.getHeight());
        // Dithered art of 256 colours measures 39 dB and up; banding or a wrong palette falls far below.
        EXPECT_GE(drawnPsnr(ia, ib), 38.0);
    }
    EXPECT_GT(files, 100);
    EXPECT_GT(lighter, 20);
    EXPECT_LT(webBytes, desktopBytes * 3 / 4);
}
