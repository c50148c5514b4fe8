// Pictures shrunk to a window's scale: the area average keeps colours and does not darken edges, and the
// row-by-row decoding gives exactly what decoding the whole file and shrinking it gives, for the files
// the game ships (palettes among them) and in either byte order.
#include "engine/render/Resample.h"

#include "engine/render/Image.h"
#include "engine/resources/FileUtils.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace engine;

namespace {

TEST(Resample, AnAreaAverageKeepsColoursAndClearTexelsDoNotDarkenEdges) {
    // Left half clear black, right half solid red (alpha on top, red in the third byte), 8 x 2 to 3 x 1.
    std::vector<std::uint32_t> src(16);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 8; ++x) {
            src[static_cast<std::size_t>(y) * 8 + x] = x < 4 ? 0x00000000u : 0xFFFF0000u;
        }
    }
    std::vector<std::uint32_t> dst(3);
    resample::shrink(src.data(), 8, 2, 8, dst.data(), 3, 1, 3);
    EXPECT_EQ(dst[0], 0x00000000u);
    EXPECT_EQ(dst[1] & 0x00FFFFFFu, 0x00FF0000u) << "the edge keeps the colour of what covers it";
    EXPECT_EQ(dst[1] >> 24, 128u) << "and its alpha is the share covered";
    EXPECT_EQ(dst[2], 0xFFFF0000u);
    EXPECT_EQ(resample::scaledSide(1882, 0.75f), 1412);
    EXPECT_EQ(resample::scaledSide(3, 0.01f), 1);
}

TEST(Resample, DecodingRowByRowGivesWhatTheWholePictureShrunkGives) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(FIZZLARK_ASSET_DIR)) {
        if (entry.path().extension() == ".png" && files.size() < 12) {
            files.push_back(entry.path().string());
        }
    }
    // And a picture of every kind of pixel, written here.
    Image mixed(37, 23);
    std::mt19937 rng(3);
    for (std::uint8_t& b : mixed.pixels()) {
        b = static_cast<std::uint8_t>(rng());
    }
    const std::string own = testsupport::makeTempDir("resample") + "/mixed.png";
    ASSERT_TRUE(mixed.savePng(own));
    files.push_back(own);
    for (const std::string& path : files) {
        const std::vector<unsigned char> png = FileUtils::getInstance()->getFileData(path);
        int w = 0, h = 0;
        ASSERT_TRUE(Image::readPngSize(png.data(), png.size(), w, h)) << path;
        for (bool bgra : {true, false}) {
            for (float factor : {0.75f, 0.3125f}) {
                const int dw = resample::scaledSide(w, factor), dh = resample::scaledSide(h, factor);
                std::vector<std::uint32_t> whole(static_cast<std::size_t>(w) * h), expected(dw * dh),
                    got(dw * dh);
                ASSERT_TRUE(Image::decodePngInto(png.data(), png.size(),
                                                 bgra ? PixelOrder::BGRA : PixelOrder::RGBA,
                                                 reinterpret_cast<std::uint8_t*>(whole.data()), w * 4, w, h));
                resample::shrink(whole.data(), w, h, w, expected.data(), dw, dh, dw);
                ASSERT_EQ(
                    resample::decodePngShrunk(png.data(), png.size(), bgra, w, h, got.data(), dw, dh, dw),
                    resample::Decoded::Done)
                    << path;
                EXPECT_EQ(got, expected) << path << (bgra ? " BGRA " : " RGBA ") << factor;
            }
        }
    }
    // A damaged file is said to be one.
    std::vector<unsigned char> cut = FileUtils::getInstance()->getFileData(own);
    cut.resize(cut.size() / 2);
    std::vector<std::uint32_t> out(100);
    EXPECT_EQ(resample::decodePngShrunk(cut.data(), cut.size(), true, 37, 23, out.data(), 10, 6, 10),
              resample::Decoded::Damaged);
}

} // namespace
