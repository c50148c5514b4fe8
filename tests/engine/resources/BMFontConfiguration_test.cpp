// The BMFont text format: attributes, quoted names, the pixel scale, and damaged lines.
#include "engine/resources/BMFontConfiguration.h"

#include "engine/render/RenderFixtures.h"

#include <gtest/gtest.h>

using namespace engine;
using renderfixtures::LogCapture;

namespace {

// Feeds hand-written font text to the parser and reads the result back through the getters. One
// test takes a complete font with two pages, the other a text in which good and damaged lines are
// mixed. The name passed next to the text matters, because page files are placed in that name's
// folder. A LogCapture opened before parsing collects the messages, so a reported skip can be told
// from a silent one.
TEST(BMFontConfiguration, ReadsGlyphsPagesKerningAndScale) {
    const std::string text =
        "info face=\"Noto Sans\" size=32 bold=1\n"
        "common lineHeight=40 base=32 scaleW=256 scaleH=256 pages=2 scale=2\r\n"
        "page id=0 file=\"font_x_0.png\"\n"
        "page id=1 file=\"font x 1.png\"\n"
        "chars count=2\n"
        "char id=65   x=1 y=2 width=10 height=12 xoffset=-1 yoffset=3 xadvance=11 page=0 chnl=15\n"
        "char id=20013 x=20 y=0 width=30 height=30 xoffset=0 yoffset=1 xadvance=32 page=1 chnl=15\n"
        "kernings count=1\n"
        "kerning first=65 second=20013 amount=-2\n";
    RefPtr<BMFontConfiguration> f = BMFontConfiguration::createWithString(text, "fonts/font_x.fnt");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getLineHeight(), 40);
    EXPECT_EQ(f->getBase(), 32);
    // The common line ends in \r\n and scale is its last attribute, so this also covers a value
    // directly followed by a carriage return.
    EXPECT_FLOAT_EQ(f->getScale(), 2);
    ASSERT_EQ(f->getPages().size(), 2u);
    EXPECT_EQ(f->getPages()[1], "fonts/font x 1.png"); // beside the font file, spaces kept
    const BMFontConfiguration::Glyph* a = f->getGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 1);
    EXPECT_EQ(a->xoffset, -1);
    EXPECT_EQ(a->xadvance, 11);
    ASSERT_NE(f->getGlyph(20013), nullptr);
    EXPECT_EQ(f->getGlyph(20013)->page, 1);
    EXPECT_EQ(f->getKerning('A', 20013), -2);
    // Kerning belongs to the ordered pair: only 65 then 20013 was given -2, so the reversed pair
    // reads as 0.
    EXPECT_EQ(f->getKerning(20013, 'A'), 0);
    EXPECT_EQ(f->getGlyph('B'), nullptr);
}

TEST(BMFontConfiguration, DamagedLinesAreSkippedAndAFontWithoutGlyphsIsRefused) {
    LogCapture log;
    const std::string text = "common lineHeight=20 base=16\n"
                             "page id=-3 file=\"x.png\"\n"
                             "page id=0 file=\"ok.png\"\n"
                             "char id=-5 x=0 y=0 width=1 height=1\n"
                             "char id=66 x=0 y=0 width=-4 height=1\n"
                             "char id=67 x=0 y=0 width=4 height=4 xadvance=5 page=9999999\n"
                             "char id=68 x=0 y=0 width=4 height=4 xadvance=5\n"
                             "garbage ===== \"unterminated\n"
                             "char";
    RefPtr<BMFontConfiguration> f = BMFontConfiguration::createWithString(text, "damaged.fnt");
    ASSERT_TRUE(f);
    EXPECT_FLOAT_EQ(f->getScale(), 1); // no scale attribute
    // Glyph -5 has a negative id, 66 a negative width and 67 a page that does not exist, which
    // leaves 68, the letter D. It names no page and is still accepted.
    EXPECT_EQ(f->getGlyphCount(), 1u);
    EXPECT_NE(f->getGlyph('D'), nullptr);
    // The bad page and the three bad glyphs make four; the bound is a minimum, so further messages
    // do no harm.
    EXPECT_GE(log.count("skipped"), 4u);

    // An info line alone yields no glyphs, and the result must then be null, not an empty font.
    EXPECT_FALSE(BMFontConfiguration::createWithString("info face=x\n", "empty.fnt"));
    EXPECT_FALSE(BMFontConfiguration::create("no_such_font.fnt"));
    EXPECT_TRUE(log.contains("no_such_font.fnt"));
}

} // namespace
