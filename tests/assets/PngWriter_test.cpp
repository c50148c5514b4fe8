// The asset tools' picture writer: whatever form it picks, the engine decodes exactly the pixels drawn.
#include "engine/render/Image.h"
#include "tools/png/PngWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The colour type byte of a PNG's header: 3 palette, 6 RGBA.
int colourType(const std::vector<unsigned char>& png) {
    return png.size() > 25 ? png[25] : -1;
}

} // namespace

TEST(PngWriter, EveryFormDecodesToTheSamePixels) {
    const int w = 37, h = 23; // odd sizes: rows that are not a multiple of anything
    struct Case {
        const char* name;
        int colours; // distinct pixel values drawn
        int type;    // the form the writer must pick
    };
    const Case cases[] = {
        {"a one-colour glyph ramp", 2, 3}, // brown at every coverage, transparent black around it
        {"exactly a palette's worth", 256, 3},
        {"one colour more", 257, 6},
        {"a gradient", w * h, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
        for (int i = 0; i < w * h; ++i) {
            unsigned char* p = &rgba[static_cast<size_t>(i) * 4];
            const int v = i % c.colours;
            if (c.colours == 2) {
                // Coverage 0..255 of one colour; alpha 0 is the transparent black around the glyphs.
                const int a = i % 256;
                p[0] = a ? 0x6A : 0, p[1] = a ? 0x3A : 0, p[2] = a ? 0x17 : 0,
                p[3] = static_cast<unsigned char>(a);
            } else {
                p[0] = static_cast<unsigned char>(v * 7), p[1] = static_cast<unsigned char>(v >> 8),
                p[2] = static_cast<unsigned char>(255 - v),
                p[3] = static_cast<unsigned char>(v % 3 ? 255 : v);
            }
        }
        const std::vector<unsigned char> png = pngwriter::encodeExact(w, h, rgba.data());
        ASSERT_FALSE(png.empty());
        EXPECT_EQ(colourType(png), c.type);
        engine::Image decoded;
        ASSERT_TRUE(decoded.initWithPngData(png.data(), png.size()));
        ASSERT_EQ(decoded.getWidth(), w);
        ASSERT_EQ(decoded.getHeight(), h);
        EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), decoded.pixels().begin()));
        // The renderer's own byte order too.
        std::vector<std::uint8_t> bgra(rgba.size());
        ASSERT_TRUE(engine::Image::decodePngInto(png.data(), png.size(), engine::PixelOrder::BGRA,
                                                 bgra.data(), w * 4, w, h));
        for (size_t i = 0; i < rgba.size(); i += 4) {
            ASSERT_EQ(bgra[i], rgba[i + 2]) << "pixel " << i / 4;
            ASSERT_EQ(bgra[i + 2], rgba[i]) << "pixel " << i / 4;
            ASSERT_EQ(bgra[i + 3], rgba[i + 3]) << "pixel " << i / 4;
        }
    }
}
